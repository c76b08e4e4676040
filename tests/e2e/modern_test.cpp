// Requests of the handshake-free revision through the built binary: served before, beside and
// after a legacy handshake, each with its own client identity, in the shapes and with the error
// codes of that revision; and structured answers that every era's clients can read.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bridge_session.hpp"
#include "support/tool_counts.hpp"

namespace e2e {
namespace {

using test_support::Behaviour;
using test_support::VeltuProcess;

// The server identity that each modern result echoes in its _meta under the serverInfo key.
const Json server_info = {{"name", "veltu"}, {"version", "1.15.2"}};
const Json result_meta = {{"io.modelcontextprotocol/serverInfo", server_info}};

// Builds params for a request of the handshake-free revision. The protocol version and empty
// client capabilities go in _meta, plus clientInfo unless client is null, so a request can name no
// client at all.
Json modern_params(Json params = Json::object(),
                   const Json& client = {{"name", "modern-client"}, {"version", "3.1"}}) {
  Json meta = {{"io.modelcontextprotocol/protocolVersion", "2026-07-28"},
               {"io.modelcontextprotocol/clientCapabilities", Json::object()}};
  if (!client.is_null()) {
    meta["io.modelcontextprotocol/clientInfo"] = client;
  }
  params["_meta"] = std::move(meta);
  return params;
}

// Sends one such request and strips jsonrpc and id, so whole results can be compared.
Json modern(VeltuProcess& veltu, const std::string& method, Json params = Json::object(),
            const Json& client = {{"name", "modern-client"}, {"version", "3.1"}}) {
  return answer_of(veltu.request(method, modern_params(std::move(params), client)));
}

class ModernRequests : public testing::TestWithParam<Mode> {};

TEST_P(ModernRequests, AreServedWithoutAHandshake) {
  const bool library = GetParam() == Mode::library;
  // The app answers get-transcript with text and every other line with a structured array, so both
  // content shapes are exercised.
  test_support::StandInApp app([](const std::string& line) {
    return line.find("\"get-transcript\"") != std::string::npos
               ? Behaviour::reply(R"({"kind":"text","message":"said","isError":false})")
               : Behaviour::reply(R"({"kind":"structured","value":[1,{"a":true}]})");
  });
  TempDir home;
  // launch_veltu does no handshake, so every request here is served without an initialize.
  auto veltu = launch_veltu(app.db_path(), GetParam(), home);

  const Json discover = modern(*veltu, "server/discover");
  // Library mode offers tools only; normal mode also offers prompts and resources.
  const Json capabilities = library ? Json{{"tools", Json::object()}}
                                    : Json{{"prompts", Json::object()},
                                           {"resources", Json::object()},
                                           {"tools", Json::object()}};
  EXPECT_EQ(discover["result"]["supportedVersions"], Json::array({"2026-07-28"}));
  EXPECT_EQ(discover["result"]["capabilities"], capabilities);
  // The instructions are checked by length alone, 450 characters in library mode and 191 in normal
  // mode.
  EXPECT_EQ(discover["result"]["instructions"].get<std::string>().size(), library ? 450u : 191u);
  EXPECT_EQ(discover["result"]["_meta"], result_meta);
  EXPECT_EQ(discover["result"]["resultType"], "complete");
  // 3'600'000 ms is a cache lifetime of one hour.
  EXPECT_EQ(discover["result"]["ttlMs"], 3'600'000);
  EXPECT_EQ(discover["result"]["cacheScope"], "public");

  const Json tools = modern(*veltu, "tools/list")["result"];
  // Library mode lists only the read-only part of the tool catalogue.
  EXPECT_EQ(tools["tools"].size(),
            library ? test_support::read_only_tool_count() : test_support::catalogue_tool_count());
  EXPECT_EQ(tools["resultType"], "complete");
  EXPECT_EQ(tools["cacheScope"], "public");
  EXPECT_EQ(tools["_meta"], result_meta);

  EXPECT_EQ(
      modern(*veltu, "tools/call", tools_call_params("get-transcript", {{"meeting_id", "7"}})),
      (Json{{"result",
             {{"content", Json::array({{{"type", "text"}, {"text", "said"}}})},
              {"isError", false},
              {"resultType", "complete"},
              {"_meta", result_meta}}}}));
  const Json structured =
      modern(*veltu, "tools/call", tools_call_params("get-meeting", {{"meeting_id", "7"}}));
  // Library mode treats a structured value as an unexpected reply and answers with an internal
  // error.
  if (library) {
    EXPECT_EQ(structured, error_answer(-32603, "Unexpected reply from veltu."));
  } else {
    // Here the array goes as structuredContent as well as text, unlike in handshake sessions,
    // where only objects do.
    EXPECT_EQ(structured,
              (Json{{"result",
                     {{"content", Json::array({{{"type", "text"}, {"text", R"([1,{"a":true}])"}}})},
                      {"structuredContent", Json::array({1, {{"a", true}}})},
                      {"isError", false},
                      {"resultType", "complete"},
                      {"_meta", result_meta}}}}));
  }
  // Only the library-mode answer is checked; in normal mode the read is passed on to the app.
  const Json read = modern(*veltu, "resources/read", {{"uri", "meeting://1"}});
  if (library) {
    // The revision numbers a resource that does not exist as invalid params.
    EXPECT_EQ(read, error_answer(-32602, "This server has no resources."));
  }
  // ping and logging/setLevel are method-not-found in this revision, each with the method name as
  // its message.
  EXPECT_EQ(modern(*veltu, "ping"), error_answer(-32601, "ping"));
  EXPECT_EQ(modern(*veltu, "logging/setLevel", {{"level", "debug"}}),
            error_answer(-32601, "logging/setLevel"));

  const std::string kind = tool_kind(GetParam());
  // Normal mode sends three lines to the app (two tool calls and the resource read), library mode
  // two; only the first line is compared.
  ASSERT_TRUE(app.wait_for_requests(library ? 2 : 3));
  // The first line carries the modern client's identity, and the optional arguments that were not
  // given go as explicit nulls, with members sorted.
  EXPECT_EQ(
      app.requests()[0],
      R"({"client":{"name":"modern-client","version":"3.1"},"kind":")" + kind +
          R"(","name":"get-transcript","args":{"format":null,"include_timestamps":null,"meeting_id":"7","since":null,"source":null}})");
  // The server must end with status 0 and with no "Error:" text on its standard error.
  EXPECT_EQ(veltu->wait_exit(), 0);
  EXPECT_EQ(veltu->stderr_text().find("Error:"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(BothModes, ModernRequests, testing::Values(Mode::normal, Mode::library),
                         mode_case_name);

TEST(ModernRequests, RefuseARevisionTheServerDoesNotSpeak) {
  TempDir home;
  // Launched with no arguments and HOME in a temp dir; the refusal comes before anything is
  // served.
  VeltuProcess veltu({}, {{"HOME", home.path()}});
  Json params = modern_params();
  params["_meta"]["io.modelcontextprotocol/protocolVersion"] = "2099-01-01";
  // An unsupported revision gets error -32022, with the requested and supported versions in its
  // data.
  EXPECT_EQ(answer_of(veltu.request("server/discover", params)),
            (Json{{"error",
                   {{"code", -32022},
                    {"message", "Unsupported protocol version"},
                    {"data", {{"requested", "2099-01-01"}, {"supported", {"2026-07-28"}}}}}}}));
  // Refused, nothing was served: the session still awaits its initialize.
  EXPECT_EQ(veltu.wait_exit(), 1);
}

TEST(ModernRequests, ResourceNotFoundIsInvalidParams) {
  test_support::StandInApp app;
  app.always(Behaviour::reply(R"({"kind":"notFound","message":"no such meeting"})"));
  TempDir home;
  auto veltu = launch_veltu(app.db_path(), Mode::normal, home);
  // A notFound answer from the app becomes an invalid-params error that carries the app's message.
  EXPECT_EQ(modern(*veltu, "resources/read", {{"uri", "meeting://9"}}),
            error_answer(-32602, "no such meeting"));
  // Modern requests open no session, so a legacy request afterwards still has to be an initialize.
  EXPECT_EQ(answer_of(veltu->request("server/discover")),
            error_answer(-32600, "Expected initialize request, received server/discover"));
}

// Each request speaks for its own client: a modern one for the client its metadata names, or
// for none; a legacy one for the client of the session's initialize.
TEST(ModernRequests, CarryTheirOwnClientNeverTheSessions) {
  test_support::StandInApp app;
  TempDir home;
  auto veltu = launch_veltu(app.db_path(), Mode::normal, home);
  const Json args = {{"meeting_id", "m"}};
  // The first modern call names modern-client.
  modern(*veltu, "tools/call", tools_call_params("get-summary", args));
  // The legacy handshake sets legacy-client as the session's client.
  veltu->handshake({{"name", "legacy-client"}, {"version", "1"}});
  // A null client leaves clientInfo out, so this line has no client member, even though a session
  // now exists.
  modern(*veltu, "tools/call", tools_call_params("get-summary", args), nullptr);
  // A legacy call carries the session's client.
  call_tool(*veltu, "get-summary", args);
  // The prompt request names only "other", with no version, and reaches the app with kind
  // mcpPrompt.
  modern(*veltu, "prompts/get", {{"name", "summarize-meeting"}, {"arguments", args}},
         {{"name", "other"}});
  // The four lines arrive in the order they were sent; tail is the suffix shared by the three tool
  // lines.
  ASSERT_TRUE(app.wait_for_requests(4));
  const std::string tail = R"("kind":"mcpTool","name":"get-summary","args":{"meeting_id":"m"}})";
  EXPECT_EQ(
      app.requests(),
      (std::vector<std::string>{
          R"({"client":{"name":"modern-client","version":"3.1"},)" + tail, "{" + tail,
          R"({"client":{"name":"legacy-client","version":"1"},)" + tail,
          R"({"client":{"name":"other"},"kind":"mcpPrompt","name":"summarize-meeting","args":{"meeting_id":"m"}})"}));
}

// Every client reads a structured object as text too, for hosts that read only the content; a
// value that is no object never goes as structured content to a session's client.
TEST(LegacyStructuredAnswers, ReachEveryNegotiatedVersion) {
  // Each row holds a negotiated version, the structured value the app returns, and the expected
  // result.
  struct Case {
    const char* version;
    const char* value;
    Json result;
  };
  const Json object_text = {{"type", "text"}, {"text", R"({"a":1})"}};
  const Json array_text = {{"type", "text"}, {"text", "[1,2]"}};
  // Objects travel as structuredContent and as text in every negotiated version; arrays travel
  // only as text.
  const Case cases[] = {
      {"2024-11-05",
       R"({"a":1})",
       {{"content", {object_text}}, {"isError", false}, {"structuredContent", {{"a", 1}}}}},
      {"2025-03-26", "[1,2]", {{"content", {array_text}}, {"isError", false}}},
      {"2025-06-18",
       R"({"a":1})",
       {{"content", {object_text}}, {"isError", false}, {"structuredContent", {{"a", 1}}}}},
      {"2025-06-18", "[1,2]", {{"content", {array_text}}, {"isError", false}}},
      {"2025-11-25",
       R"({"a":1})",
       {{"content", {object_text}}, {"isError", false}, {"structuredContent", {{"a", 1}}}}},
      {"2025-11-25", "[1,2]", {{"content", {array_text}}, {"isError", false}}},
  };
  for (const Case& c : cases) {
    // Each row gets a new app, home and server, because each handshake negotiates one version.
    test_support::StandInApp app;
    app.always(Behaviour::reply(std::string(R"({"kind":"structured","value":)") + c.value + "}"));
    TempDir home;
    auto veltu = launch_veltu(app.db_path(), Mode::normal, home);
    // The handshake names the client and asks for the row's version.
    veltu->handshake({{"name", "c"}}, c.version);
    EXPECT_EQ(call_tool(*veltu, "get-meeting", {{"meeting_id", "1"}}), (Json{{"result", c.result}}))
        << c.version << " " << c.value;
  }
}

}  // namespace
}  // namespace e2e

namespace e2e {
namespace {

// Where a revision lets the model correct itself, arguments that do not decode are a tool result
// it can read, and a "task" member is ignored by a server that declares no tasks; older sessions
// keep the protocol error and the refusal.
TEST(RevisionRules, ArgumentErrorsAndTaskMembers) {
  // The decode error expected for an integer meeting_id where a string is required.
  const std::string reason =
      "failed to deserialize parameters: invalid type: integer `7`, expected a string";
  const Json task = {{"ttl", 1000}};
  struct Case {
    const char* version;  // a session's, or the stateless one
    Json bad_arguments;
    Json with_task;
  };
  const Json answered = text_result("ok", false);
  // The oldest row keeps both cases as invalid-params errors. The two later rows return the
  // argument error as an error-flagged text result and answer the call despite its task member.
  const Case cases[] = {
      {"2025-06-18", error_answer(-32602, reason),
       error_answer(-32602, "Tool does not support task-based invocation")},
      {"2025-11-25", text_result(reason, true), answered},
      {"2026-07-28", text_result(reason, true), answered},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    test_support::StandInApp app;
    app.always(Behaviour::reply(R"({"kind":"text","message":"ok","isError":false})"));
    TempDir home;
    auto veltu = launch_veltu(app.db_path(), Mode::normal, home);
    // The last row has no session: its requests carry modern metadata, and no handshake is made.
    const bool stateless = std::string_view(c.version) == "2026-07-28";
    const auto call = [&](Json params) {
      if (stateless) {
        params = modern_params(std::move(params));
      }
      Json answer = answer_of(veltu->request("tools/call", params));
      // Stateless results carry resultType and _meta; erasing them lets a single expectation cover
      // every row.
      if (answer.contains("result")) {
        answer["result"].erase("resultType");
        answer["result"].erase("_meta");
      }
      return answer;
    };
    if (!stateless) {
      // The server must agree to the requested version, so each row really tests the revision it
      // names.
      EXPECT_EQ(veltu->handshake({{"name", "c"}}, c.version)["result"]["protocolVersion"],
                c.version);
    }
    // An integer meeting_id fails to decode.
    EXPECT_EQ(call(tools_call_params("get-meeting", {{"meeting_id", 7}})), c.bad_arguments);
    Json with_task = tools_call_params("get-meeting", {{"meeting_id", "7"}});
    with_task["task"] = task;
    EXPECT_EQ(call(with_task), c.with_task);
    // An unknown tool stays a protocol error everywhere.
    EXPECT_EQ(call(tools_call_params("no-such-tool", Json::object())),
              error_answer(-32602, "tool not found"));
    // Each row's server must still exit with status 0.
    EXPECT_EQ(veltu->wait_exit(), 0);
  }
}

}  // namespace
}  // namespace e2e
