/*
 * Drives mcp::Handshake with scripted lines and compares a text rendering of each returned step
 * with an expected list. Each line is classified first: skipped lines never reach the handshake,
 * and the others go to on_message. A CallInitialize step is answered at once through
 * on_server_description, and the resulting step is recorded next. The scripts cover the required
 * order, an initialize request followed by the initialized notification, and what is served,
 * ignored or refused before that. They also cover requests carrying their own version in
 * params._meta, which are served in any phase.
 */
#include "mcp/handshake.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "support/named_case.hpp"

namespace {

using mcp::Json;
namespace step = mcp::handshake_step;

// The handler's description in these tests.
const Json description = {{"serverInfo", {{"name", "t"}}}};

// Prints "-" for a missing version, so expected texts tell a client without a version from no
// client at all.
std::string describe(const std::optional<mcp::ClientInfo>& client) {
  return client ? client->name + " " + client->version.value_or("-") : "no client";
}

// Renders each step alternative as one line. Abort is taken last with std::get, which throws if
// the step holds none of the alternatives checked above.
std::string describe(const mcp::HandshakeStep& s) {
  if (auto* answer = std::get_if<step::Answer>(&s)) {
    // Only the part before the first newline is kept, so expected answers are written without
    // their line end.
    return "answer " + answer->line.substr(0, answer->line.find('\n'));
  }
  if (auto* call = std::get_if<step::CallInitialize>(&s)) {
    return "initialize for " + describe(call->client);
  }
  if (auto* dispatch = std::get_if<step::Dispatch>(&s)) {
    const mcp::RequestContext& context = dispatch->context;
    // An empty dispatch->method means the handshake offers no handler for that method, shown as
    // "(not offered)"; the version is the revision the request is served under.
    std::string text = "dispatch " + dispatch->request.method +
                       (dispatch->method ? "" : " (not offered)") + " as " +
                       std::string(context.revision->version);
    // Requests served under the session say so; the others carry the client read from the request
    // itself.
    if (context.requester.of_session) {
      return text + " in the session";
    }
    return text + " for " + describe(context.requester.client);
  }
  if (auto* deliver = std::get_if<step::Deliver>(&s)) {
    return "deliver " + deliver->notification.method;
  }
  if (std::holds_alternative<step::Established>(s)) {
    return "established";
  }
  if (std::holds_alternative<step::Ignore>(s)) {
    return "ignore";
  }
  const auto& abort = std::get<step::Abort>(s);
  return "abort " + mcp::render(abort.failure);
}

// Feeds the lines one by one; a call for the description is answered with `description`.
std::vector<std::string> run(mcp::Handshake& handshake, const std::vector<std::string>& lines) {
  std::vector<std::string> steps;
  for (const auto& line : lines) {
    // Only lines classify_line rejects are recorded as skipped; in the scripts that is the empty
    // line, while unparsable text still reaches the handshake and gets an error answer.
    auto message = mcp::classify_line(line);
    if (!message) {
      steps.push_back("skipped");
      continue;
    }
    mcp::HandshakeStep s = handshake.on_message(std::move(*message));
    steps.push_back(describe(s));
    // The description must follow the CallInitialize step directly; the last test shows that a
    // description with no pending call aborts.
    if (std::holds_alternative<step::CallInitialize>(s)) {
      steps.push_back(describe(handshake.on_server_description(description)));
    }
  }
  return steps;
}

// Asks for an older protocol version as client c version 1; initialize_answer is the first line
// written for it, echoing that version with the description's serverInfo.
const std::string initialize =
    R"({"jsonrpc":"2.0","id":1,"method":"initialize","params":{"protocolVersion":"2024-11-05","clientInfo":{"name":"c","version":"1"}}})";
const std::string initialized = R"({"jsonrpc":"2.0","method":"notifications/initialized"})";
const std::string initialize_answer =
    R"(answer {"id":1,"jsonrpc":"2.0","result":{"protocolVersion":"2024-11-05","serverInfo":{"name":"t"}}})";

// Puts the protocol version and client info in params._meta, which lets the request be served
// without any initialize.
std::string modern_request(int id, const char* method) {
  return Json{{"jsonrpc", "2.0"},
              {"id", id},
              {"method", method},
              {"params",
               {{"_meta",
                 {{"io.modelcontextprotocol/protocolVersion", "2026-07-28"},
                  {"io.modelcontextprotocol/clientInfo", {{"name", "m"}, {"version", "2"}}}}}}}}
      .dump();
}
// Carries a version but no client info, and is delivered even before initialize.
const std::string modern_notification =
    R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"requestId":1,"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})";

struct Script : test_support::NamedCase {
  std::vector<std::string> lines;
  std::vector<std::string> steps;
};

class HandshakeScript : public testing::TestWithParam<Script> {};

TEST_P(HandshakeScript, GivesTheseSteps) {
  mcp::Handshake handshake;
  EXPECT_EQ(run(handshake, GetParam().lines), GetParam().steps);
}

// Ping before initialize is served under the version that initialize without params, or with an
// unknown version, is answered with; after initialize it is served under the session's version.
// Requests before initialize are refused with -32600. Notifications, responses and initialize
// without an id are ignored there. A second initialize gets its own answer while the session keeps
// the first. Unsupported _meta versions are refused with -32022, listing the supported ones and
// giving a non-string version as its text, and a client info without a name counts as no client.
INSTANTIATE_TEST_SUITE_P(
    Table, HandshakeScript,
    testing::Values(
        Script{"Complete",
               {initialize, initialized},
               {"initialize for c 1", initialize_answer, "established"}},
        Script{
            "PingAndSetLevelWhileWaiting",
            {R"({"jsonrpc":"2.0","id":"p","method":"ping"})", initialize,
             R"({"jsonrpc":"2.0","id":2,"method":"ping"})",
             R"({"jsonrpc":"2.0","id":3,"method":"logging/setLevel","params":{"level":"debug"}})",
             initialized},
            {"dispatch ping as 2025-11-25 in the session", "initialize for c 1", initialize_answer,
             "dispatch ping as 2024-11-05 in the session",
             R"(answer {"id":3,"jsonrpc":"2.0","result":{}})", "established"}},
        Script{
            "NonMessagesAreAnsweredAndDoNotCount",
            {"", "nope", "[]", initialize, "{\"id\":5}", "[]", initialized},
            // An id that cannot be read is left out, but a 2024-11-05 session has it null.
            {"skipped",
             R"(answer {"error":{"code":-32700,"message":"Parse error: parse error at line 1, column 2: syntax error while parsing value - invalid literal; last read: 'no'"},"jsonrpc":"2.0"})",
             R"(answer {"error":{"code":-32600,"message":"Invalid Request: not a JSON object"},"jsonrpc":"2.0"})",
             "initialize for c 1", initialize_answer,
             R"(answer {"error":{"code":-32600,"message":"Invalid Request: \"jsonrpc\" is not \"2.0\""},"id":5,"jsonrpc":"2.0"})",
             R"(answer {"error":{"code":-32600,"message":"Invalid Request: not a JSON object"},"id":null,"jsonrpc":"2.0"})",
             "established"}},
        Script{
            "InitializeWithoutParams",
            {R"({"jsonrpc":"2.0","id":1,"method":"initialize"})", initialized},
            {"initialize for no client",
             R"(answer {"id":1,"jsonrpc":"2.0","result":{"protocolVersion":"2025-11-25","serverInfo":{"name":"t"}}})",
             "established"}},
        Script{
            "RequestsFirstAreRefusedAndTheSessionWaits",
            {R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})",
             R"({"jsonrpc":"2.0","id":2,"method":"logging/setLevel"})", initialized,
             R"({"jsonrpc":"2.0","method":"initialize"})",
             R"({"jsonrpc":"2.0","id":1,"result":{}})", initialize, initialized},
            {R"(answer {"error":{"code":-32600,"message":"Expected initialize request, received tools/list"},"id":1,"jsonrpc":"2.0"})",
             R"(answer {"error":{"code":-32600,"message":"Expected initialize request, received logging/setLevel"},"id":2,"jsonrpc":"2.0"})",
             "ignore", "ignore", "ignore", "initialize for c 1", initialize_answer, "established"}},
        Script{"RequestsBeforeInitializedAreServed",
               {initialize, R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})",
                R"({"jsonrpc":"2.0","id":3,"method":"notifications/initialized"})",
                R"({"jsonrpc":"2.0","method":"notifications/cancelled"})",
                R"({"jsonrpc":"2.0","id":"s1","error":{"code":1,"message":"m"}})", initialized},
               {"initialize for c 1", initialize_answer,
                "dispatch tools/list as 2024-11-05 in the session",
                "dispatch notifications/initialized (not offered) as 2024-11-05 in the session",
                "ignore", "ignore", "established"}},
        Script{
            "RepeatedInitializeIsAnsweredButTheSessionKeepsTheFirst",
            {initialize,
             R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":{"protocolVersion":"2025-03-26","clientInfo":{"name":"d"}}})",
             initialized,
             R"({"jsonrpc":"2.0","id":8,"method":"initialize","params":{"protocolVersion":"2030-01-01"}})",
             R"({"jsonrpc":"2.0","id":9,"method":"tools/list"})"},
            {"initialize for c 1", initialize_answer, "initialize for d -",
             R"(answer {"id":7,"jsonrpc":"2.0","result":{"protocolVersion":"2025-03-26","serverInfo":{"name":"t"}}})",
             "established", "initialize for no client",
             R"(answer {"id":8,"jsonrpc":"2.0","result":{"protocolVersion":"2025-11-25","serverInfo":{"name":"t"}}})",
             "dispatch tools/list as 2024-11-05 in the session"}},
        Script{"EstablishedSessionHandsOverAndAnswersPing",
               {initialize, initialized, R"({"jsonrpc":"2.0","id":2,"method":"ping"})",
                R"({"jsonrpc":"2.0","id":3,"method":"logging/setLevel"})",
                R"({"jsonrpc":"2.0","method":"notifications/cancelled"})",
                R"({"jsonrpc":"2.0","id":"s1","result":{}})"},
               {"initialize for c 1", initialize_answer, "established",
                "dispatch ping as 2024-11-05 in the session",
                "dispatch logging/setLevel (not offered) as 2024-11-05 in the session",
                "deliver notifications/cancelled", "ignore"}},
        Script{
            "ModernMessagesAreServedInEveryPhase",
            {modern_request(1, "server/discover"), modern_request(2, "ping"), modern_notification,
             initialize, modern_request(3, "tools/list"), initialized,
             modern_request(4, "tools/call")},
            {"dispatch server/discover as 2026-07-28 for m 2",
             "dispatch ping as 2026-07-28 for m 2", "deliver notifications/cancelled",
             "initialize for c 1", initialize_answer, "dispatch tools/list as 2026-07-28 for m 2",
             "established", "dispatch tools/call as 2026-07-28 for m 2"}},
        Script{
            "ModernClientInfoIsTheRequestsOwn",
            {R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28"}}})",
             R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientInfo":{"version":"1"}}}})",
             R"({"jsonrpc":"2.0","id":3,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2026-07-28","io.modelcontextprotocol/clientInfo":{"name":"n","version":5}}}})"},
            {"dispatch tools/list as 2026-07-28 for no client",
             "dispatch tools/list as 2026-07-28 for no client",
             "dispatch tools/list as 2026-07-28 for n -"}},
        Script{
            "UnsupportedModernVersionsAreRefused",
            {R"({"jsonrpc":"2.0","id":1,"method":"server/discover","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2099-01-01"}}})",
             R"({"jsonrpc":"2.0","id":2,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"2025-06-18"}}})",
             R"({"jsonrpc":"2.0","id":3,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":20260728}}})"},
            {R"(answer {"error":{"code":-32022,"data":{"requested":"2099-01-01","supported":["2026-07-28"]},"message":"Unsupported protocol version"},"id":1,"jsonrpc":"2.0"})",
             R"(answer {"error":{"code":-32022,"data":{"requested":"2025-06-18","supported":["2026-07-28"]},"message":"Unsupported protocol version"},"id":2,"jsonrpc":"2.0"})",
             R"(answer {"error":{"code":-32022,"data":{"requested":"20260728","supported":["2026-07-28"]},"message":"Unsupported protocol version"},"id":3,"jsonrpc":"2.0"})"}}),
    test_support::case_name);

// Before any initialize the failure names the initialize request, and after one it names the
// initialized notification. There is no failure once the session is established, once a request or
// ping is served after initialize, or once a _meta request is served. A refused request, a ping
// before initialize and an unsupported version do not count.
TEST(Handshake, EndOfInputNamesWhatWasAwaitedUnlessStatelessRequestsWereServed) {
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::optional<std::string> failure;
  };
  const Case cases[] = {
      {"nothing", {}, R"(ConnectionClosed("initialize request"))"},
      {"refused request",
       {R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})"},
       R"(ConnectionClosed("initialize request"))"},
      {"ping",
       {R"({"jsonrpc":"2.0","id":1,"method":"ping"})"},
       R"(ConnectionClosed("initialize request"))"},
      {"unsupported modern version",
       {R"({"jsonrpc":"2.0","id":1,"method":"tools/list","params":{"_meta":{"io.modelcontextprotocol/protocolVersion":"1"}}})"},
       R"(ConnectionClosed("initialize request"))"},
      {"initialize", {initialize}, R"(ConnectionClosed("initialized notification"))"},
      {"initialize, then a refused line",
       {initialize, "[]"},
       R"(ConnectionClosed("initialized notification"))"},
      {"initialize, then a request",
       {initialize, R"({"jsonrpc":"2.0","id":2,"method":"tools/list"})"},
       std::nullopt},
      {"initialize, then ping",
       {initialize, R"({"jsonrpc":"2.0","id":2,"method":"ping"})"},
       std::nullopt},
      {"established", {initialize, initialized}, std::nullopt},
      {"modern request", {modern_request(1, "tools/list")}, std::nullopt},
      {"modern request, then initialize",
       {modern_request(1, "tools/list"), initialize},
       std::nullopt},
  };
  // A fresh handshake per case keeps one script's state out of the next.
  for (const Case& c : cases) {
    mcp::Handshake handshake;
    run(handshake, c.lines);
    auto failure = handshake.on_end_of_input();
    // Rendering the failure lets nullopt and the expected text compare in one check.
    EXPECT_EQ(failure ? std::optional(mcp::render(*failure)) : std::nullopt, c.failure) << c.name;
  }
}

// The second initialize, from client d, is answered but leaves the session's client and version as
// the first one set them.
TEST(Handshake, KeepsTheFirstClientAndVersion) {
  mcp::Handshake handshake;
  run(handshake,
      {initialize,
       R"({"jsonrpc":"2.0","id":7,"method":"initialize","params":{"protocolVersion":"2025-03-26","clientInfo":{"name":"d"}}})",
       initialized});
  EXPECT_EQ(handshake.phase(), mcp::Handshake::Phase::established);
  EXPECT_EQ(handshake.client(), (mcp::ClientInfo{"c", "1"}));
  EXPECT_EQ(handshake.protocol_version(), "2024-11-05");
}

// A description with no CallInitialize before it aborts instead of producing an answer.
TEST(Handshake, DescriptionWithoutACallIsRefused) {
  mcp::Handshake handshake;
  EXPECT_EQ(describe(handshake.on_server_description(description)),
            "abort UnexpectedInitializeResponse");
}

}  // namespace
