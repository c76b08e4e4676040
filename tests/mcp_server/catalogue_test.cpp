/*
 * Checks the tool catalogue the server builds in read-write and library modes. The listed JSON
 * must match golden files, names must sort in byte order and keep the naming rule, each tool must
 * carry fixed annotation hints, and input schemas must be shared pointers reused across tools and
 * builds. The handler tests run one entry at a time through the local call helper on a fresh
 * io_context, with a McpServer pointed at the test app's directory, and then inspect the request
 * lines the app recorded. The ForwardCase table drives a parameterised suite in both modes, and
 * also a check that with no directory every forwarded tool answers the bridge-unavailable error.
 */
#include "mcp_server/catalogue.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <optional>
#include <string>
#include <vector>

#include "mcp/tool_name.hpp"
#include "mcp_server/mcp_server.hpp"
#include "support/golden.hpp"
#include "support/named_case.hpp"
#include "support/stand_in_app.hpp"
#include "support/tool_counts.hpp"

namespace mcp_server {
namespace {

using mcp::Json;

using test_support::read_golden;

// Collects each tool's "name" member in list order. at() throws if a tool has no name, so a
// nameless entry fails the test instead of being skipped.
std::vector<std::string> names_of(const Json& tools) {
  std::vector<std::string> names;
  for (const auto& tool : tools) {
    names.push_back(tool.at("name").get<std::string>());
  }
  return names;
}

// The library catalogue comes from the mode object, while build_catalogue() gives the full
// read-write set that the other tests use.
ToolCatalogue library_catalogue() {
  return Mode::library().tools();
}

// The second comparison also pins the serialised text, so a difference in how the list prints
// shows up as well as a difference in value.
TEST(Catalogue, ListsTheGoldenToolsInNormalMode) {
  const Json expected = read_golden("tools_list/normal.json");
  const Json listed = build_catalogue().list();
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(listed.dump(), expected.dump());
}

TEST(Catalogue, ListsTheGoldenToolsInLibraryMode) {
  const Json expected = read_golden("tools_list/library.json");
  const Json listed = library_catalogue().list();
  EXPECT_EQ(listed, expected);
  EXPECT_EQ(listed.dump(), expected.dump());
}

// Plain byte comparison decides the order, so "get-meeting" comes before "get-open-meeting"
// because 'm' sorts before 'o'.
TEST(Catalogue, ListsByNameInByteOrder) {
  EXPECT_EQ(
      names_of(build_catalogue().list()),
      (std::vector<std::string>{"add-meeting-tag", "create-action-point", "delete-action-point",
                                "get-meeting", "get-open-meeting", "get-summary", "get-transcript",
                                "import-file", "list-action-points", "list-meetings",
                                "remove-meeting-tag", "search-transcripts", "update-action-point",
                                "update-chapters", "update-meeting-title", "update-summary"}));
  // The library list is the seven read-only names, in the same relative order as in the full list.
  EXPECT_EQ(
      names_of(library_catalogue().list()),
      (std::vector<std::string>{"get-meeting", "get-open-meeting", "get-summary", "get-transcript",
                                "list-action-points", "list-meetings", "search-transcripts"}));
}

// The table names each of the 16 tools once. The size assertion makes an extra catalogue entry
// fail even when every name in the table is found.
TEST(Catalogue, AnnotatesEachTool) {
  struct Hints {
    const char* name;
    bool read_only;
    bool destructive;
    // nullopt means the hint must be absent, which is distinct from an explicit false.
    std::optional<bool> idempotent;
  };
  const Hints table[] = {
      {"search-transcripts", true, false, std::nullopt},
      {"list-meetings", true, false, std::nullopt},
      {"get-meeting", true, false, std::nullopt},
      {"get-transcript", true, false, std::nullopt},
      {"get-summary", true, false, std::nullopt},
      {"list-action-points", true, false, std::nullopt},
      {"create-action-point", false, false, std::nullopt},
      {"update-action-point", false, true, std::nullopt},
      {"delete-action-point", false, true, std::nullopt},
      {"update-summary", false, true, true},
      {"update-meeting-title", false, true, true},
      {"add-meeting-tag", false, false, true},
      {"remove-meeting-tag", false, true, true},
      {"update-chapters", false, true, true},
      {"get-open-meeting", true, false, std::nullopt},
      {"import-file", false, false, std::nullopt},
  };
  const ToolCatalogue catalogue = build_catalogue();
  // ASSERT stops here on a size mismatch, so the per-name loop never runs against a catalogue of
  // the wrong size.
  ASSERT_EQ(catalogue.size(), std::size(table));
  for (const auto& hints : table) {
    const auto* entry = catalogue.find(hints.name);
    ASSERT_NE(entry, nullptr) << hints.name;
    const auto& annotations = entry->descriptor.annotations;
    EXPECT_EQ(annotations.read_only, hints.read_only) << hints.name;
    EXPECT_EQ(annotations.destructive, hints.destructive) << hints.name;
    EXPECT_EQ(annotations.idempotent, hints.idempotent) << hints.name;
    // No tool may be open-world, and each must forbid task-based invocation.
    EXPECT_EQ(annotations.open_world, false) << hints.name;
    EXPECT_EQ(entry->descriptor.task_support, mcp::TaskSupport::forbidden) << hints.name;
  }
}

TEST(Catalogue, SharesSchemasAcrossToolsAndBuilds) {
  const ToolCatalogue first = build_catalogue();
  const ToolCatalogue second = build_catalogue();
  // The tag tools are chosen because they take the same arguments but differ in whether they are
  // destructive.
  const auto& add = first.find("add-meeting-tag")->descriptor;
  const auto& remove = first.find("remove-meeting-tag")->descriptor;
  // Pointer equality shows both tools hold one schema object, while the next line shows that a
  // shared schema does not mean shared annotations.
  EXPECT_EQ(add.input_schema.get(), remove.input_schema.get());
  EXPECT_NE(add.annotations.destructive, remove.annotations.destructive);
  // Comparing pointers across two separate builds shows schemas are created once and reused, not
  // rebuilt by each call to build_catalogue().
  for (const auto& [name, entry] : first.entries()) {
    EXPECT_EQ(entry.descriptor.input_schema.get(), second.find(name)->descriptor.input_schema.get())
        << name;
  }
}

TEST(Catalogue, LibraryModeChangesOnlyTheTranscriptDescription) {
  const ToolCatalogue full = build_catalogue();
  const ToolCatalogue library = library_catalogue();
  // Library mode keeps exactly the read-only tools, so its size must equal the shared read-only
  // count.
  ASSERT_EQ(library.size(), test_support::read_only_tool_count());
  for (const auto& [name, entry] : library.entries()) {
    const auto& before = full.find(name)->descriptor;
    EXPECT_EQ(entry.descriptor.input_schema.get(), before.input_schema.get()) << name;
    EXPECT_EQ(entry.descriptor.annotations.to_json(), before.annotations.to_json()) << name;
    // One boolean comparison covers both cases: the description must equal the full catalogue's
    // for every tool except get-transcript, where it must differ.
    EXPECT_EQ(entry.descriptor.description == before.description, name != "get-transcript") << name;
  }
  // Only the library wording of get-transcript mentions the part size; the full wording must not
  // contain the phrase at all.
  EXPECT_NE(
      library.find("get-transcript")->descriptor.description.find("parts of about 4,000 words"),
      std::string::npos);
  EXPECT_EQ(full.find("get-transcript")->descriptor.description.find("parts of about"),
            std::string::npos);
}

TEST(Catalogue, FindsOnlyTheExactName) {
  const ToolCatalogue catalogue = build_catalogue();
  EXPECT_NE(catalogue.find("get-transcript"), nullptr);
  // Lookup is case-sensitive and does no trimming, underscore-to-dash mapping or plural matching,
  // and the empty name also misses.
  for (const char* near_miss : {"Get-Transcript", "GET-TRANSCRIPT", "get_transcript",
                                "get-transcript ", "gettranscript", "get-transcripts", ""}) {
    EXPECT_EQ(catalogue.find(near_miss), nullptr) << near_miss;
  }
  // Write tools are absent from the library catalogue, not just listed and refused.
  EXPECT_EQ(library_catalogue().find("update-summary"), nullptr);
}

TEST(Catalogue, NamesKeepTheNamingRule) {
  const ToolCatalogue catalogue = build_catalogue();
  for (const auto& [name, entry] : catalogue.entries()) {
    // An empty problem list means the name passes every rule.
    EXPECT_TRUE(mcp::tool_name_problems(name).empty()) << name;
  }
  // Each bad name must report exactly the one listed problem. The 129-character name is one past
  // the 128 limit, and a leading dash or a trailing dot breaks the start-or-end rule.
  const std::pair<std::string, std::vector<std::string>> bad_names[] = {
      {"", {"must be 1 to 128 characters long"}},
      {std::string(129, 'a'), {"must be 1 to 128 characters long"}},
      {"get transcript", {"must not contain spaces or commas"}},
      {"get,transcript", {"must not contain spaces or commas"}},
      {"get/transcript", {"may only contain A-Z, a-z, 0-9, underscore, dash and dot"}},
      {"-get-transcript", {"must not start or end with a dash or a dot"}},
      {"get-transcript.", {"must not start or end with a dash or a dot"}},
  };
  for (const auto& [name, problems] : bad_names) {
    EXPECT_EQ(mcp::tool_name_problems(name), problems) << name;
  }
}

// Runs one catalogue entry's handler to completion.
ToolOutcome call(const McpServer& server, std::string_view tool, Json arguments) {
  // EXPECT rather than ASSERT is used because gtest's ASSERT macros need a void-returning
  // function, so a miss is recorded but the helper carries on.
  const auto* entry = server.tools().find(tool);
  EXPECT_NE(entry, nullptr) << tool;
  // A fresh io_context per call keeps each handler run separate. run() returns once the coroutine
  // and its completion handler have both finished.
  asio::io_context context;
  std::optional<ToolOutcome> outcome;
  asio::co_spawn(
      context,
      entry->handler(CallContext{server.bridge(), server.mode(), mcp_bridge::SessionClient{}},
                     std::string(tool), std::move(arguments)),
      [&](const std::exception_ptr& failure, ToolOutcome result) {
        EXPECT_EQ(failure, nullptr);
        outcome = std::move(result);
      });
  context.run();
  EXPECT_TRUE(outcome.has_value());
  // If the handler never completed, the caller still gets an error result to inspect instead of an
  // empty optional.
  return outcome.value_or(ToolOutcome(mcp::ToolResult::error("no outcome")));
}

TEST(CatalogueHandlers, RefuseArgumentsThatDoNotDecodeWithoutAskingTheApp) {
  struct Case {
    const char* tool;
    const char* arguments;
    const char* message;
  };
  // Each expected message is the full text. The test puts the "failed to deserialize parameters: "
  // prefix back in front of InvalidArguments::reason, so reason holds only the part after it. Null
  // arguments decode like an empty object, so import-file reports its missing field rather than a
  // type error.
  const Case cases[] = {
      {"search-transcripts", "{}", "failed to deserialize parameters: missing field `query`"},
      {"search-transcripts", R"({"query":"q","limit":2.5})",
       "failed to deserialize parameters: invalid type: floating point `2.5`, expected i64"},
      {"get-meeting", R"({"meeting_id":7})",
       "failed to deserialize parameters: invalid type: integer `7`, expected a string"},
      {"update-chapters", R"({"meeting_id":"m","chapters":[{"timestamp":"00:00:00"}]})",
       "failed to deserialize parameters: missing field `title`"},
      {"remove-meeting-tag", R"({"meeting_id":"m"})",
       "failed to deserialize parameters: missing field `tag_name`"},
      {"import-file", "null", "failed to deserialize parameters: missing field `file_path`"},
  };
  test_support::StandInApp app;
  const McpServer server(app.dir(), Mode::read_write());
  for (const auto& c : cases) {
    ToolOutcome outcome = call(server, c.tool, Json::parse(c.arguments));
    ASSERT_FALSE(outcome.has_value()) << c.tool << " " << c.arguments;
    // The error side is a variant, and only the InvalidArguments alternative counts as a decoding
    // refusal here.
    const auto* invalid = std::get_if<mcp::InvalidArguments>(&outcome.error());
    ASSERT_NE(invalid, nullptr) << c.tool;
    EXPECT_EQ("failed to deserialize parameters: " + invalid->reason, c.message);
  }
  // Decoding fails before anything is sent, so no case may leave a request at the app.
  EXPECT_TRUE(app.requests().empty());
}

TEST(CatalogueHandlers, SendTheDecodedRecordUnderTheToolsName) {
  test_support::StandInApp app;
  const McpServer server(app.dir(), Mode::read_write());
  // Null arguments to list-meetings are accepted and sent with every optional field as null.
  ASSERT_TRUE(call(server, "list-meetings", Json(nullptr)).has_value());
  // The unknown "colour" member is dropped from what is sent, while the spaces around the tag name
  // are kept, as the second request's args show.
  ASSERT_TRUE(call(server, "add-meeting-tag",
                   Json::parse(R"({"meeting_id":"m1","tag_name":" Reviewed ","colour":"red"})"))
                  .has_value());
  const auto requests = app.requests();
  ASSERT_EQ(requests.size(), 2u);
  const Json first = Json::parse(requests[0]);
  EXPECT_EQ(first.at("kind"), "mcpTool");
  EXPECT_EQ(first.at("name"), "list-meetings");
  // The args list every field of the decoded record, in sorted key order, with absent optionals as
  // null.
  EXPECT_EQ(first.at("args"),
            Json::parse(R"({"before":null,"limit":null,"query":null,"since":null,"state":null})"));
  const Json second = Json::parse(requests[1]);
  EXPECT_EQ(second.at("name"), "add-meeting-tag");
  EXPECT_EQ(second.at("args"), Json::parse(R"({"meeting_id":"m1","tag_name":" Reviewed "})"));
}

// The smallest arguments the tool's schema accepts: each required member, as a string or an
// empty list.
Json smallest_arguments(const Json& schema) {
  // A schema with no "required" member yields {}. For required ["id","items"] where items has type
  // "array", the result is {"id":"x","items":[]}.
  Json arguments = Json::object();
  for (const auto& name : schema.value("required", Json::array())) {
    // at() throws if a required name has no property entry or the property has no "type", and that
    // fails the calling test.
    const bool is_list = schema.at("properties").at(name.get<std::string>()).at("type") == "array";
    arguments[name.get<std::string>()] = is_list ? Json::array() : Json("x");
  }
  return arguments;
}

TEST(CatalogueHandlers, SendEveryToolUnderTheNameItIsListedWith) {
  test_support::StandInApp app;
  const McpServer server(app.dir(), Mode::read_write());
  std::vector<std::string> sent;
  for (const auto& [name, entry] : server.tools().entries()) {
    // This skip is why the final count below is one less than the catalogue size.
    if (name == "import-file") {
      continue;  // an import request carries a file, not a tool name
    }
    ASSERT_TRUE(call(server, name, smallest_arguments(*entry.descriptor.input_schema)).has_value())
        << name;
    const auto requests = app.requests();
    // Each tool must add exactly one request, so back() is this tool's request and the recorded
    // list grows in step with sent.
    ASSERT_EQ(requests.size(), sent.size() + 1) << name;
    EXPECT_EQ(Json::parse(requests.back()).at("name"), name);
    sent.push_back(name);
  }
  // Every tool except import-file is sent under its own listed name.
  EXPECT_EQ(sent.size(), test_support::catalogue_tool_count() - 1);
}

TEST(CatalogueHandlers, OpenMeetingIgnoresItsArguments) {
  test_support::StandInApp app;
  const McpServer server(app.dir(), Mode::read_write());
  // Null, an object with a wrongly typed member and a bare string all succeed, because this tool
  // does not decode its arguments.
  for (const char* arguments : {"null", R"({"meeting_id":7})", R"("anything")"}) {
    EXPECT_TRUE(call(server, "get-open-meeting", Json::parse(arguments)).has_value()) << arguments;
  }
  // Each of the three calls still sends one request.
  EXPECT_EQ(app.requests().size(), 3u);
}

// Every forwarded tool with arguments that show how its record is sent: each field, nulls for
// absent optionals, unknown members dropped, values untouched.
struct ForwardCase : test_support::NamedCase {
  std::string tool;
  Json arguments;  // null: no "arguments" member at all
  Json sent_args;  // what the app must receive as "args"
  bool read_only;  // kept in library mode
};

// Named null value used for absent optionals in the nested tables below.
const Json null = nullptr;

// Expected args are written in sorted key order to match the request line. The cases show that a
// limit of 1000 passes unchecked, titles stay untrimmed and non-ASCII, and an explicit null format
// stays null. They also show that a chapter may be a [timestamp, title] pair or an object whose
// extra members are dropped.
const std::vector<ForwardCase> forward_cases = {
    {"SearchTranscripts",
     "search-transcripts",
     {{"query", "budget"}, {"limit", 5}},
     {{"limit", 5},
      {"meeting_id", null},
      {"query", "budget"},
      {"source", null},
      {"speaker_label", null}},
     true},
    {"ListMeetingsWithoutArguments",
     "list-meetings",
     nullptr,
     {{"before", null}, {"limit", null}, {"query", null}, {"since", null}, {"state", null}},
     true},
    {"ListMeetingsLimitUncheckedAndUnknownMemberDropped",
     "list-meetings",
     {{"limit", 1000}, {"state", "ended"}, {"colour", "blue"}},
     {{"before", null}, {"limit", 1000}, {"query", null}, {"since", null}, {"state", "ended"}},
     true},
    {"GetMeeting", "get-meeting", {{"meeting_id", "m1"}}, {{"meeting_id", "m1"}}, true},
    {"GetTranscript",
     "get-transcript",
     {{"meeting_id", "m1"}, {"include_timestamps", false}, {"format", null}},
     {{"format", null},
      {"include_timestamps", false},
      {"meeting_id", "m1"},
      {"since", null},
      {"source", null}},
     true},
    {"GetSummary", "get-summary", {{"meeting_id", "m1"}}, {{"meeting_id", "m1"}}, true},
    {"ListActionPoints",
     "list-action-points",
     {{"meeting_id", "m1"}},
     {{"meeting_id", "m1"}},
     true},
    {"CreateActionPoint",
     "create-action-point",
     {{"meeting_id", "m1"}, {"description", "Send the contract to legal"}},
     {{"assignee_speaker_id", null},
      {"description", "Send the contract to legal"},
      {"meeting_id", "m1"}},
     false},
    {"UpdateActionPoint",
     "update-action-point",
     {{"id", "a1"}, {"status", "done"}, {"clear_assignee", true}},
     {{"assignee_speaker_id", null},
      {"clear_assignee", true},
      {"description", null},
      {"id", "a1"},
      {"status", "done"}},
     false},
    {"DeleteActionPoint", "delete-action-point", {{"id", "a1"}}, {{"id", "a1"}}, false},
    {"UpdateSummaryWithLineBreaks",
     "update-summary",
     {{"meeting_id", "m1"}, {"content", "# Notes\n- one\n- two"}},
     {{"content", "# Notes\n- one\n- two"}, {"meeting_id", "m1"}},
     false},
    {"UpdateMeetingTitleUntrimmed",
     "update-meeting-title",
     {{"meeting_id", "m1"}, {"title", "  Quarterly review  "}},
     {{"meeting_id", "m1"}, {"title", "  Quarterly review  "}},
     false},
    {"UpdateMeetingTitleNonAscii",
     "update-meeting-title",
     {{"meeting_id", "m1"}, {"title", "Caf\u00e9 \u2615 r\u00e9sum\u00e9"}},
     {{"meeting_id", "m1"}, {"title", "Caf\u00e9 \u2615 r\u00e9sum\u00e9"}},
     false},
    {"AddMeetingTag",
     "add-meeting-tag",
     {{"meeting_id", "m1"}, {"tag_name", "Reviewed"}},
     {{"meeting_id", "m1"}, {"tag_name", "Reviewed"}},
     false},
    {"RemoveMeetingTag",
     "remove-meeting-tag",
     {{"meeting_id", "m1"}, {"tag_name", "Reviewed"}},
     {{"meeting_id", "m1"}, {"tag_name", "Reviewed"}},
     false},
    {"UpdateChaptersEmpty",
     "update-chapters",
     {{"meeting_id", "m1"}, {"chapters", Json::array()}},
     {{"chapters", Json::array()}, {"meeting_id", "m1"}},
     false},
    {"UpdateChaptersArrayAndObjectForms",
     "update-chapters",
     {{"meeting_id", "m1"},
      {"chapters", Json::array({Json::array({"00:00:00", "Intro"}),
                                {{"timestamp", "00:05:00"}, {"title", "Budget"}, {"x", 1}}})}},
     {{"chapters", Json::array({{{"timestamp", "00:00:00"}, {"title", "Intro"}},
                                {{"timestamp", "00:05:00"}, {"title", "Budget"}}})},
      {"meeting_id", "m1"}},
     false},
};

// The exact request line before any client has introduced itself: kind, name, then args with
// sorted members.
std::string tool_request_line(const std::string& kind, const std::string& name, const Json& args) {
  // The line is built by hand so the test pins its exact bytes and member order. For "mcpTool",
  // "get-meeting" and {"meeting_id":"m1"} it gives
  // {"kind":"mcpTool","name":"get-meeting","args":{"meeting_id":"m1"}}.
  return R"({"kind":")" + kind + R"(","name":")" + name + R"(","args":)" + args.dump() + "}";
}

class ForwardedTool : public testing::TestWithParam<ForwardCase> {};

TEST_P(ForwardedTool, SendsItsNameAndEveryFieldAsMcpTool) {
  const ForwardCase& c = GetParam();
  test_support::StandInApp app;
  const McpServer server(app.dir(), Mode::read_write());
  const ToolOutcome outcome = call(server, c.tool, c.arguments);
  ASSERT_TRUE(outcome.has_value());
  // The app answers each forwarded tool with the text "ok", and the handler passes that text
  // through as the result content.
  EXPECT_EQ(outcome->content, mcp::ToolResult::text("ok").content);
  // Exactly one request must reach the app, equal byte for byte to the built line.
  EXPECT_EQ(app.requests(),
            std::vector<std::string>{tool_request_line("mcpTool", c.tool, c.sent_args)});
}

TEST_P(ForwardedTool, InLibraryModeGoesAsReadToolOrIsNotListed) {
  const ForwardCase& c = GetParam();
  test_support::StandInApp app;
  const McpServer server(app.dir(), Mode::library());
  // Write tools are not listed in library mode, so the case ends after checking the lookup misses.
  if (!c.read_only) {
    EXPECT_EQ(server.tools().find(c.tool), nullptr);
    return;
  }
  const ToolOutcome outcome = call(server, c.tool, c.arguments);
  ASSERT_TRUE(outcome.has_value());
  // In library mode the same args go out under the kind "readTool" instead of "mcpTool".
  EXPECT_EQ(app.requests(),
            std::vector<std::string>{tool_request_line("readTool", c.tool, c.sent_args)});
}

// case_name names each instance after its NamedCase name, so failures show the case name instead
// of an index.
INSTANTIATE_TEST_SUITE_P(EveryTool, ForwardedTool, testing::ValuesIn(forward_cases),
                         test_support::case_name);

TEST(CatalogueHandlers, WithoutABridgeEveryForwardedToolRefusesWithoutConnecting) {
  // With no directory the server has no bridge, so handlers cannot reach the app.
  const McpServer server(std::nullopt, Mode::read_write());
  for (const ForwardCase& c : forward_cases) {
    SCOPED_TRACE(c.name);
    const ToolOutcome outcome = call(server, c.tool, c.arguments);
    ASSERT_TRUE(outcome.has_value());
    // The refusal is a tool result flagged as an error, not a JSON-RPC error, so the outcome still
    // holds a value.
    EXPECT_TRUE(outcome->is_error);
    EXPECT_EQ(outcome->content,
              mcp::ToolResult::error("App bridge unavailable in this build.").content);
  }
}

}  // namespace
}  // namespace mcp_server
