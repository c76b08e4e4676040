// The fourteen forwarded tools, end to end: the request line each one sends, how a reply and
// each failure come back, and many calls at once through one process.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "bridge_session.hpp"

namespace e2e {
namespace {

using test_support::Behaviour;

// One call per road through the whole program; what each tool sends is the in-process
// catalogue tests' job.
TEST(ForwardedTool, ReachesTheAppAsMcpTool) {
  // No behaviour is set on the app, yet the answer is the text "ok". That reply comes with the
  // session as AppSession sets it up.
  AppSession session;
  EXPECT_EQ(call_tool(*session.veltu, "update-summary", {{"meeting_id", "m1"}, {"content", "# N"}}),
            text_result("ok", false));
  // The app receives exactly one request line, named mcpTool. The arguments are written here in
  // key order, unlike the order in the call, and still match.
  EXPECT_EQ(session.app.requests(),
            std::vector<std::string>{named_request_line(
                "mcpTool", "update-summary", {{"content", "# N"}, {"meeting_id", "m1"}})});
}

// In library mode a read tool goes to the app as readTool, while a write tool is unknown and
// answered with -32602. The app's request list therefore holds only the read.
TEST(ForwardedTool, InLibraryModeAReadToolGoesAsReadToolAndAWriteToolIsNotFound) {
  AppSession session(Mode::library);
  EXPECT_EQ(call_tool(*session.veltu, "get-meeting", {{"meeting_id", "m1"}}),
            text_result("ok", false));
  EXPECT_EQ(call_tool(*session.veltu, "update-summary", {{"meeting_id", "m1"}, {"content", "x"}}),
            error_answer(-32602, "tool not found"));
  EXPECT_EQ(session.app.requests(), std::vector<std::string>{named_request_line(
                                        "readTool", "get-meeting", {{"meeting_id", "m1"}})});
}

class ToolReplies : public testing::TestWithParam<Mode> {};

// One reply through the whole program in each mode; what every reply kind becomes is the
// in-process tables' job.
TEST_P(ToolReplies, TheAppsReplyBecomesTheAnswer) {
  // Library mode gets a text reply back as a text result. Normal mode gets a structured reply,
  // checked through structured_answer.
  AppSession session(GetParam());
  if (GetParam() == Mode::library) {
    session.app.always(
        Behaviour::reply(R"({"kind":"text","message":"3 meetings","isError":false})"));
    EXPECT_EQ(call_tool(*session.veltu, "get-meeting", {{"meeting_id", "m1"}}),
              text_result("3 meetings", false));
  } else {
    session.app.always(
        Behaviour::reply(R"({"kind":"structured","value":{"id":"m1","tags":["a"]}})"));
    EXPECT_EQ(call_tool(*session.veltu, "get-meeting", {{"meeting_id", "m1"}}),
              structured_answer({{"id", "m1"}, {"tags", Json::array({"a"})}}));
  }
}

// An app that closes the connection without a reply is reported like an app that is not running,
// as an isError text result.
TEST_P(ToolReplies, AppThatClosesWithoutAnsweringReadsAsNotRunning) {
  AppSession session(GetParam());
  session.app.always(Behaviour::close_at_once());
  EXPECT_EQ(call_tool(*session.veltu, "get-summary", {{"meeting_id", "m1"}}),
            text_result("veltu isn't running. Open the app, then retry.", true));
}

// With no app listening, the not-running answer must come well within the 10-second limit that
// RealTimeLimit waits out.
TEST_P(ToolReplies, AppNotRunningIsAnsweredAtOnce) {
  AppDownSession session(GetParam());
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(call_tool(*session.veltu, "get-meeting", {{"meeting_id", "m1"}}),
            text_result("veltu isn't running. Open the app, then retry.", true));
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);  // not waited out at the limit
}

// Without a bridge the call is refused with its own text, not the not-running text.
TEST_P(ToolReplies, NoBridgeRefusesWithoutConnecting) {
  NoBridgeSession session(GetParam());
  EXPECT_EQ(call_tool(*session.veltu, "get-meeting", {{"meeting_id", "m1"}}),
            text_result("App bridge unavailable in this build.", true));
}

INSTANTIATE_TEST_SUITE_P(BothModes, ToolReplies, testing::Values(Mode::normal, Mode::library),
                         mode_case_name);

// VELTU_DB_PATH set empty, with no --db, also leaves the process without a bridge.
TEST(ForwardedToolWithoutBridge, EmptyDatabasePathFromTheEnvironmentHasNoBridge) {
  TempDir home;
  test_support::VeltuProcess veltu({}, {{"HOME", home.path()}, {"VELTU_DB_PATH", ""}});
  veltu.handshake();
  EXPECT_EQ(call_tool(veltu, "get-meeting", {{"meeting_id", "m1"}}),
            text_result("App bridge unavailable in this build.", true));
}

struct DecodeFailure {
  std::string tool;
  Json arguments;
  std::string message;
};

// Each argument set breaks the tool's parameter types: a missing field, a number for a string, a
// fraction for an integer and a missing nested field. Each is answered with -32602 and the
// decoder's message, and the app must receive no request at all.
TEST(ForwardedToolArguments, DecodeFailuresAreRefusedBeforeAnythingIsSent) {
  const std::vector<DecodeFailure> failures = {
      {"search-transcripts", Json::object(), "missing field `query`"},
      {"get-meeting", {{"meeting_id", 7}}, "invalid type: integer `7`, expected a string"},
      {"list-meetings", {{"limit", 2.5}}, "invalid type: floating point `2.5`, expected i64"},
      {"update-chapters",
       {{"meeting_id", "m1"}, {"chapters", Json::array({Json{{"timestamp", "00:00:00"}}})}},
       "missing field `title`"},
  };
  AppSession session;
  for (const DecodeFailure& f : failures) {
    // Names the tool in any failure from this pass.
    SCOPED_TRACE(f.tool);
    EXPECT_EQ(call_tool(*session.veltu, f.tool, f.arguments),
              error_answer(-32602, "failed to deserialize parameters: " + f.message));
  }
  EXPECT_TRUE(session.app.requests().empty());
}

// Re-initialising with another client's info leaves later calls unchanged. The app still sees one
// mcpTool get-meeting line with the same arguments.
TEST(ClientIdentity, ASecondInitializeChangesNothingInLaterRequests) {
  AppSession session;
  session.veltu->request("initialize",
                         {{"protocolVersion", "2025-06-18"},
                          {"capabilities", Json::object()},
                          {"clientInfo", {{"name", "other-client"}, {"version", "9.9.9"}}}});
  EXPECT_EQ(call_tool(*session.veltu, "get-meeting", {{"meeting_id", "m1"}}),
            text_result("ok", false));
  EXPECT_EQ(session.app.requests(), std::vector<std::string>{named_request_line(
                                        "mcpTool", "get-meeting", {{"meeting_id", "m1"}})});
}

TEST(ConcurrentToolCalls, EveryIdGetsItsOwnAnswerAndTheExchangesOverlap) {
  constexpr int calls = 50;
  AppSession session;
  // No answer goes out before every request has come in, so the exchanges must overlap; then
  // shuffled delays bring the answers back in another order than the requests went out.
  session.app.set_script([](const std::string& line) {
    // The meeting id is "m" followed by n, so substr(1) drops the "m" and stoi gives n back.
    const std::string id = Json::parse(line).at("args").at("meeting_id").get<std::string>();
    const int n = std::stoi(id.substr(1));
    Json reply = {{"kind", "text"}, {"message", "echo " + id}, {"isError", false}};
    // The delay is (n*37)%50*4 ms. Since 37 and 50 share no factor, n from 0 to 49 gets each of 0,
    // 4, ... 196 ms exactly once: n=1 waits 148 ms, n=2 waits 96 ms.
    return Behaviour::reply(reply.dump())
        .after(std::chrono::milliseconds((n * 37) % 50 * 4))
        .until_released();
  });
  for (int n = 0; n < calls; ++n) {
    session.veltu->send(Json{
        {"jsonrpc", "2.0"},
        {"id", 1000 + n},
        {"method", "tools/call"},
        {"params", tools_call_params("get-meeting", {{"meeting_id", std::string("m").append(
                                                                        std::to_string(n))}})}});
  }
  // All 50 requests must reach the app while every reply is still held.
  ASSERT_TRUE(session.app.wait_for_requests(calls));
  session.app.release();
  for (int n = 0; n < calls; ++n) {
    // Each answer is found by its id, whatever order the answers came in.
    auto response = session.veltu->response(1000 + n);
    ASSERT_TRUE(response.has_value()) << "no answer for call " << n;
    EXPECT_EQ(answer_of(*response), text_result("echo m" + std::to_string(n), false));
  }
  // Exactly one request per call reached the app.
  EXPECT_EQ(session.app.requests().size(), static_cast<std::size_t>(calls));
}

// The real limit, in a suite of its own that is labelled and runs beside the rest.
TEST(RealTimeLimit, SilentAppAnswersToolCallNotRunningAfterTenSeconds) {
  AppSession session;
  session.app.always(Behaviour::never_answer());
  const auto start = std::chrono::steady_clock::now();
  // The call is given 10 s plus patience to be answered, so the wait is not cut short before the
  // server's own limit.
  const Json answer = call_tool(*session.veltu, "get-meeting", {{"meeting_id", "m1"}},
                                10s + test_support::patience);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // The not-running answer must come no earlier than 9.9 s and before 10 s plus lateness.
  EXPECT_EQ(answer, text_result("veltu isn't running. Open the app, then retry.", true));
  EXPECT_GE(elapsed, 9900ms);
  EXPECT_LT(elapsed, 10s + test_support::lateness);
}

}  // namespace
}  // namespace e2e
