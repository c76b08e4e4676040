// Faults at either end of the built binary: a client that stops reading its answers, a client
// that cancels, and a client that goes away. None of these waits for the real time limits.

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>

#include "e2e/bridge_session.hpp"

namespace {

using e2e::Json;
using test_support::Behaviour;
using namespace std::chrono_literals;

// Generous for what should come at once, yet shorter than the 10 s a call may take: what
// comes within it was not left to run into that limit.
constexpr auto before_the_call_limit = 9s;

Json call(const Json& id, const std::string& tool, const Json& arguments) {
  return {{"jsonrpc", "2.0"},
          {"id", id},
          {"method", "tools/call"},
          {"params", e2e::tools_call_params(tool, arguments)}};
}

Json cancel(const Json& id) {
  return {{"jsonrpc", "2.0"},
          {"method", "notifications/cancelled"},
          {"params", {{"requestId", id}, {"reason", "user gave up"}}}};
}

bool answered(const std::vector<std::string>& lines, const Json& id) {
  for (const auto& line : lines) {
    if (Json::parse(line).value("id", Json()) == id) {
      return true;
    }
  }
  return false;
}

TEST(ClientNotReading, OtherCallsCompleteAndTheirAnswersArriveLater) {
  // Each answer is larger than a pipe holds, so a few of them fill standard output.
  const std::string text(20'000, 't');
  e2e::AppSession session;
  session.app.always(
      Behaviour::reply(Json{{"kind", "text"}, {"isError", false}, {"message", text}}.dump()));
  auto& veltu = *session.veltu;
  veltu.pause_stdout();
  constexpr int calls = 60;
  for (int id = 0; id < calls; ++id) {
    veltu.send(call(id, "get-meeting", {{"meeting_id", std::to_string(id)}}));
  }
  // Every exchange with the app happens while nobody reads the answers.
  EXPECT_TRUE(session.app.wait_for_requests(calls));
  veltu.resume_stdout();
  for (int id = 0; id < calls; ++id) {
    auto answer = veltu.response(id);
    ASSERT_TRUE(answer.has_value()) << id;
    EXPECT_EQ(e2e::answer_of(*answer), e2e::text_result(text, false)) << id;
  }
  EXPECT_EQ(veltu.wait_exit(), 0);
}

TEST(Cancellation, StopsTheCallClosesItsConnectionAndLeavesItUnanswered) {
  e2e::AppSession session;
  session.app.always(Behaviour::never_answer());
  auto& veltu = *session.veltu;
  veltu.send(call("slow", "get-meeting", {{"meeting_id", "1"}}));
  ASSERT_TRUE(session.app.wait_for_requests(1));
  veltu.send(cancel("slow"));
  EXPECT_TRUE(session.app.wait_for_closes(1, before_the_call_limit));
  EXPECT_EQ(e2e::answer_of(veltu.request("ping")), (Json{{"result", Json::object()}}));
  EXPECT_EQ(veltu.wait_exit(), 0);
  EXPECT_FALSE(answered(veltu.remaining_stdout_lines(), "slow"));
}

TEST(Cancellation, AWriteCancelledBeforeItIsSentNeverReachesTheApp) {
  e2e::AppSession session;
  auto& veltu = *session.veltu;
  // One write, so that the server reads the cancellation together with the call.
  veltu.send_line(
      call("w", "update-meeting-title", {{"meeting_id", "1"}, {"title", "New"}}).dump() + "\n" +
      cancel("w").dump());
  EXPECT_EQ(e2e::answer_of(veltu.request("ping")), (Json{{"result", Json::object()}}));
  EXPECT_EQ(veltu.wait_exit(), 0);
  EXPECT_EQ(session.app.requests(), std::vector<std::string>{});
  EXPECT_FALSE(answered(veltu.remaining_stdout_lines(), "w"));
}

TEST(Cancellation, OfAnAnsweredOrUnknownRequestIsIgnored) {
  e2e::AppSession session;
  auto& veltu = *session.veltu;
  const Json done =
      veltu.request("tools/call", e2e::tools_call_params("get-meeting", {{"meeting_id", "1"}}));
  veltu.send(cancel(done["id"]));
  veltu.send(cancel("never-sent"));
  veltu.send(cancel(1));  // the initialize request
  EXPECT_EQ(e2e::answer_of(veltu.request("ping")), (Json{{"result", Json::object()}}));
  EXPECT_EQ(veltu.wait_exit(), 0);
}

TEST(DepartedClient, EndsTheSessionAndClosesTheAppConnections) {
  e2e::AppSession session;
  session.app.always(Behaviour::never_answer());
  auto& veltu = *session.veltu;
  for (int id = 0; id < 3; ++id) {
    veltu.send(call(id, "get-meeting", {{"meeting_id", std::to_string(id)}}));
  }
  ASSERT_TRUE(session.app.wait_for_requests(3));
  veltu.close_stdout();
  // Standard input stays open: the failed write of this answer is what tells the client is gone.
  veltu.send({{"jsonrpc", "2.0"}, {"id", "last"}, {"method", "ping"}});
  EXPECT_TRUE(session.app.wait_for_closes(3, before_the_call_limit));
  EXPECT_EQ(veltu.wait_exit(before_the_call_limit), 0);
}

}  // namespace
