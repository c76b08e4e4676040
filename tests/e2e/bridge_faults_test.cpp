// Faults of the app seen end to end: an app too busy to accept, and answers that carry bytes
// after their JSON value.

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "bridge_session.hpp"
#include "support/busy_app.hpp"

namespace e2e {
namespace {

using test_support::Behaviour;

const std::string not_running = "veltu isn't running. Open the app, then retry.";
const std::string import_not_running =
    "veltu isn't running \u2014 open the app, then retry the import.";
const std::string nul_and_junk("\0junk", 5);

// With the app's listen backlog full the system keeps the connection pending: the call waits
// and is served once the app makes room, well within the call's limit.
TEST(BusyApp, CallWaitsUntilTheAppAccepts) {
  TempDir dir;
  test_support::BusyApp app(dir.path());
  if (!app.keeps_connections_pending()) {
    GTEST_SKIP() << "this system refuses a connection to a full backlog";
  }
  TempDir home;
  auto veltu = start_veltu(dir.path() + "/veltu.sqlite", Mode::normal, home);
  veltu->send(Json{{"jsonrpc", "2.0"},
                   {"id", "busy"},
                   {"method", "tools/call"},
                   {"params", tools_call_params("get-meeting", {{"meeting_id", "m1"}})}});
  // Long enough for a refused connection to have been answered as "not running".
  std::this_thread::sleep_for(500ms);
  const auto request_line = app.accept_and_answer(
      R"({"kind":"structured","value":{"title":"Standup"}})", test_support::patience);
  EXPECT_EQ(request_line, named_request_line("mcpTool", "get-meeting", {{"meeting_id", "m1"}}));
  const auto answer = veltu->response("busy");
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer_of(*answer), structured_answer({{"title", "Standup"}}));
  EXPECT_EQ(veltu->wait_exit(), 0);
}

// Every byte of the answer line counts: a NUL does not end the answer.
TEST(AnswerBytes, NulAndJunkAfterAToolAnswerFail) {
  AppSession session;
  session.app.always(
      Behaviour::raw(R"({"kind":"text","message":"ok","isError":false})" + nul_and_junk + "\n"));
  EXPECT_EQ(call_tool(*session.veltu, "get-meeting", {{"meeting_id", "m1"}}),
            text_result(not_running, true));
  session.app.always(Behaviour::reply(R"({"kind":"text","message":"ok","isError":false})"));
  EXPECT_EQ(call_tool(*session.veltu, "get-meeting", {{"meeting_id", "m1"}}),
            text_result("ok", false));
}

TEST(AnswerBytes, NulAndJunkAfterAnImportAnswerFail) {
  AppSession session;
  session.app.always(Behaviour::raw(R"({"meetingId":"m-42"})" + nul_and_junk + "\n"));
  EXPECT_EQ(call_tool(*session.veltu, "import-file", {{"file_path", "/tmp/a.m4a"}}),
            text_result(import_not_running, true));
}

}  // namespace
}  // namespace e2e
