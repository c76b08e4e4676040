// Prompts, resources, imports and requests that do not fit.
#include <filesystem>
#include <fstream>

#include "sample_app/sample_app_fixture.hpp"
#include "support/named_case.hpp"
#include "support/temp_dir.hpp"

namespace sample_app_test {
namespace {

using namespace std::chrono_literals;
namespace reply = mcp_bridge::reply;

// One row of the prompt table. `holds` does two jobs, chosen by `fails`: in a passing row it lists
// fragments that must each occur in the prompt text, and in a failing row only its first element
// is used, as the exact message of the Failed reply.
struct PromptCase : test_support::NamedCase {
  const char* prompt;
  const char* meeting;
  std::vector<std::string> holds;  // for a prompt reply; a failed reply's message otherwise
  bool fails;
};

// Each PromptCase runs against a fresh SampleAppTest, so the app and its fixture library start
// unchanged for every row.
class Prompts : public SampleAppTest, public ::testing::WithParamInterface<PromptCase> {};

TEST_P(Prompts, AreBuiltFromTheMeeting) {
  const auto answer = ask({{"kind", "mcpPrompt"},
                           {"name", GetParam().prompt},
                           {"args", {{"meeting_id", GetParam().meeting}}}});
  // Comparing whole McpReply values checks both that the reply is the Failed alternative and that
  // its message matches.
  if (GetParam().fails) {
    EXPECT_EQ(answer, mcp_bridge::McpReply(reply::Failed{GetParam().holds[0]}));
    return;
  }
  // get_if gives null for any other reply alternative, and ASSERT ends the test before that null
  // could be dereferenced.
  const auto* prompt = std::get_if<reply::Prompt>(&answer);
  ASSERT_NE(prompt, nullptr);
  // Each fragment only has to appear somewhere in the text, so its position and the rest of the
  // prompt are left free. The streamed text prints the whole prompt when a fragment is missing.
  for (const std::string& part : GetParam().holds) {
    EXPECT_NE(prompt->text.find(part), std::string::npos) << part << "\nin\n" << prompt->text;
  }
}

// m-2 has an empty actionPoints array in the fixture, so its action-item prompt shows "(none)". An
// unknown meeting and an unknown prompt name both give a Failed reply instead of a prompt.
INSTANTIATE_TEST_SUITE_P(
    Cases, Prompts,
    ::testing::Values(
        PromptCase{"summarize",
                   "summarize-meeting",
                   "m-1",
                   {"\"Budget review\" (2026-11-02; speakers: Ann Ito, Bo Lund)",
                    "Overview, Topics, Key discussion points, Decisions, Action items",
                    "**[00:00:05] Ann Ito:** The budget is tight.\n"},
                   false},
        PromptCase{"action_items",
                   "find-action-items",
                   "m-1",
                   {"- Tell finance (suggested)\n", "- Cancel the offsite (done)\n",
                    "**[00:01:00] Ann Ito:** Agreed, travel goes.\n"},
                   false},
        PromptCase{"action_items_none_stored", "find-action-items", "m-2", {"(none)\n"}, false},
        PromptCase{
            "unknown_meeting", "summarize-meeting", "m-9", {"No meeting with id \"m-9\"."}, true},
        PromptCase{
            "unknown_prompt", "write-poem", "m-1", {"No prompt named \"write-poem\"."}, true}),
    test_support::case_name);

// Three fixture meetings with three resources each give 9 entries, grouped by meeting in the order
// metadata, transcript, summary. So entries 0 to 2 belong to m-1 and entry 8 is m-3's summary.
TEST_F(SampleAppTest, ResourcesListThreePerMeeting) {
  const auto answer = ask({{"kind", "mcpResourceList"}});
  const auto* list = std::get_if<reply::ResourceList>(&answer);
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->entries.size(), 9u);
  EXPECT_EQ(list->entries[0], (mcp_bridge::ResourceEntry{"meeting://m-1", "Budget review",
                                                         "Metadata of \"Budget review\""}));
  EXPECT_EQ(list->entries[1].uri, "meeting://m-1/transcript");
  EXPECT_EQ(list->entries[2].uri, "meeting://m-1/summary");
  EXPECT_EQ(list->entries[8].uri, "meeting://m-3/summary");
}

// `starts_with` is the expected opening of the resource text; a null value marks a URI that must
// come back NotFound.
struct ReadCase : test_support::NamedCase {
  const char* uri;
  const char* starts_with;  // nullptr: not found
};

class ResourceRead : public SampleAppTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(ResourceRead, ReadsTheMeetingPartOrIsNotFound) {
  const auto answer = ask({{"kind", "mcpResourceRead"}, {"uri", GetParam().uri}});
  // A NotFound reply quotes the requested URI back inside its sentence.
  if (!GetParam().starts_with) {
    EXPECT_EQ(answer, mcp_bridge::McpReply(
                          reply::NotFound{"No resource " + std::string(GetParam().uri) + "."}));
    return;
  }
  const auto* resource = std::get_if<reply::Resource>(&answer);
  ASSERT_NE(resource, nullptr);
  EXPECT_EQ(resource->uri, GetParam().uri);
  // Only the start of the text is fixed, so the metadata case pins its first member and two-space
  // indentation without fixing the rest of the document.
  EXPECT_TRUE(resource->text.starts_with(GetParam().starts_with)) << resource->text;
}

// The metadata count of 3 matches m-1's three action points. m-2's null summary gives the
// placeholder sentence. An unknown meeting, an unknown part after a known meeting and a URI with
// another scheme all end in NotFound.
INSTANTIATE_TEST_SUITE_P(
    Cases, ResourceRead,
    ::testing::Values(ReadCase{"metadata", "meeting://m-1", "{\n  \"actionPointCount\": 3,"},
                      ReadCase{"transcript", "meeting://m-1/transcript",
                               "# Budget review\n\n**[00:00:05] Ann Ito:** The budget is tight.\n"},
                      ReadCase{"summary", "meeting://m-1/summary", "## Budget\nTravel is cut."},
                      ReadCase{"summary_placeholder", "meeting://m-2/summary",
                               "No summary has been generated for this meeting yet."},
                      ReadCase{"unknown_meeting", "meeting://m-9", nullptr},
                      ReadCase{"unknown_part", "meeting://m-1/audio", nullptr},
                      ReadCase{"other_scheme", "file:///etc/passwd", nullptr}),
    test_support::case_name);

// Imports against real files: a recording, a text file and a folder.
class Imports : public SampleAppTest {
 protected:
  // The files exist only on disk here: the recording has an audio extension, the notes file has a
  // .txt extension, and the folder's name ends in .mp3, so only a not-a-file check can reject it.
  Imports() {
    std::ofstream(recording_) << "not really audio";
    std::ofstream(notes_) << "notes";
    std::filesystem::create_directory(folder_);
  }

  // Import replies are not McpReply values, so the raw answer is parsed as JSON. A null title
  // leaves the member out of the request altogether.
  Json import(const std::string& path, Json title = nullptr) {
    Json request = {{"kind", "startImport"}, {"filePath", path}};
    if (!title.is_null()) {
      request["title"] = std::move(title);
    }
    return Json::parse(app_.answer(request.dump()));
  }

  // dir_ has to stay declared before the three paths, because members are initialised in
  // declaration order and the paths are built from dir_.path().
  test_support::TempDir dir_;
  std::string recording_ = dir_.path() + "/Offsite talk.m4a";
  std::string notes_ = dir_.path() + "/notes.txt";
  std::string folder_ = dir_.path() + "/clips.mp3";
};

// Each path fails one condition: relative, missing, a directory, or an unsupported extension.
// Every case expects reason badFile together with its own message.
TEST_F(Imports, RefuseEachBadFileWithItsReason) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"talk.m4a", "file_path must be absolute: talk.m4a"},
      {dir_.path() + "/missing.m4a", "File not found: " + dir_.path() + "/missing.m4a"},
      {folder_, "Not a file: " + folder_},
      {notes_, "Unsupported file type: " + notes_ +
                   ". Import an audio or video file such as .m4a, .mp3, .wav, .mp4 or .mov."},
  };
  // All cases run in one test because they share the same files; EXPECT keeps going after a
  // mismatch, so every case is reported.
  for (const auto& [path, message] : cases) {
    EXPECT_EQ(import(path), (Json{{"rejection", {{"reason", "badFile"}, {"message", message}}}}));
  }
}

TEST_F(Imports, AdmittedImportProcessesThenEndsAndKeepsOthersBusyMeanwhile) {
  // The fixture holds m-1 to m-3, so the first import becomes m-4, and its title " Offsite " is
  // stored trimmed as "Offsite".
  EXPECT_EQ(import(recording_, " Offsite "), (Json{{"meetingId", "m-4"}}));
  const Json meeting = call("get-meeting", {{"meeting_id", "m-4"}});
  EXPECT_EQ(meeting["title"], "Offsite");
  EXPECT_EQ(meeting["state"], "processing");
  // While m-4 is still processing, a second import is rejected as busy.
  EXPECT_EQ(import(recording_), (Json{{"rejection", {{"reason", "busy"}}}}));

  // 20 seconds matches the 20-second option given in SampleAppTest. The app reads now_ through its
  // clock lambda, so moving the member is enough to move time.
  now_ += 20s;
  EXPECT_EQ(call("get-meeting", {{"meeting_id", "m-4"}})["state"], "ended");
  EXPECT_EQ(import(recording_), (Json{{"meetingId", "m-5"}}));
  // Without a title, m-5 takes its title from the file name without the extension: "Offsite
  // talk.m4a" gives "Offsite talk".
  EXPECT_EQ(call("get-meeting", {{"meeting_id", "m-5"}})["title"], "Offsite talk");
}

TEST_F(Imports, AnswersDecodeAsTheServerDecodesThem) {
  // The same answer has to pass mcp_bridge::decode_import_reply, the strict decoder the server
  // uses.
  EXPECT_EQ(ask_import({{"kind", "startImport"}, {"filePath", recording_}}).meeting_id, "m-4");
}

// `setting` is a fragment of fixture_library that holds true; the test flips it to false in a copy
// of the library.
struct SettingCase {
  const char* setting;
  Json rejection;
};

TEST(SampleAppImportSettings, AppThatCannotImportSaysWhy) {
  const std::vector<SettingCase> cases = {
      {R"("modelsReady": true)", {{"reason", "modelsNotReady"}}},
      {R"("importsAvailable": true)",
       {{"reason", "unavailable"}, {"message", "Importing files is turned off in this library."}}},
  };
  // For example, the fragment "modelsReady": true becomes "modelsReady": false and replaces the
  // original in the copy. Both find calls must succeed, because replace throws std::out_of_range
  // when given npos.
  for (const SettingCase& c : cases) {
    std::string text = fixture_library;
    const std::string setting = c.setting;
    std::string off = setting;
    off.replace(off.find("true"), 4, "false");
    text.replace(text.find(setting), setting.size(), off);
    // This app uses the one-argument constructor rather than the fixture's clock and options.
    sample_app::SampleApp app(*sample_app::parse_library(text, at("2026-12-01T12:00:00.000Z")));
    // The expected rejection names the setting rather than reporting a bad file.
    EXPECT_EQ(Json::parse(app.answer(R"({"kind":"startImport","filePath":"/tmp/a.m4a"})")),
              (Json{{"rejection", c.rejection}}));
  }
}

// `line` is a std::string so that rows can hold built strings, such as the 200000-character nested
// array.
struct BadRequestCase : test_support::NamedCase {
  std::string line;
  const char* message;
};

class BadRequests : public SampleAppTest, public ::testing::WithParamInterface<BadRequestCase> {};

// After each bad line, a normal call has to succeed, which shows a failed request leaves the app
// answering.
TEST_P(BadRequests, GetAFailedReplyAndLeaveTheAppServing) {
  EXPECT_EQ(Json::parse(app_.answer(GetParam().line)),
            (Json{{"kind", "failed"}, {"message", GetParam().message}}));
  EXPECT_EQ(call("get-meeting", {{"meeting_id", "m-2"}})["title"], "Design sync");
}

// Empty text, text that is not JSON and a 0xff byte in a string all share the not-JSON message.
// The deeply nested array is answered as valid JSON that is not an object. Member errors name
// their path, such as args.chapters[0], and a fractional limit is refused as not an integer.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadRequests,
    ::testing::Values(
        BadRequestCase{"empty", "", "The request is not one line of JSON."},
        BadRequestCase{"not_json", "get-meeting m-1", "The request is not one line of JSON."},
        BadRequestCase{"not_utf8", "{\"kind\":\"mcpTool\",\"name\":\"\xff\"}",
                       "The request is not one line of JSON."},
        BadRequestCase{"deeply_nested", std::string(100000, '[') + std::string(100000, ']'),
                       "the request must be a JSON object"},
        BadRequestCase{"array", "[1,2]", "the request must be a JSON object"},
        BadRequestCase{"no_kind", "{}", "kind must be a string"},
        BadRequestCase{"kind_number", R"({"kind":7})", "kind must be a string"},
        BadRequestCase{"unknown_kind", R"({"kind":"mcpEverything"})",
                       "Unknown request kind \"mcpEverything\"."},
        BadRequestCase{"tool_without_name", R"({"kind":"mcpTool"})", "name must be a string"},
        BadRequestCase{"args_not_object", R"({"kind":"mcpTool","name":"get-meeting","args":[]})",
                       "args must be a JSON object"},
        BadRequestCase{"args_member_type",
                       R"({"kind":"mcpTool","name":"get-meeting","args":{"meeting_id":7}})",
                       "args.meeting_id must be a string"},
        BadRequestCase{"required_member_missing",
                       R"({"kind":"mcpTool","name":"get-summary","args":{}})",
                       "args.meeting_id must be a string"},
        BadRequestCase{
            "limit_fraction",
            R"({"kind":"mcpTool","name":"search-transcripts","args":{"query":"a","limit":2.5}})",
            "args.limit must be an integer"},
        BadRequestCase{
            "chapter_not_object",
            R"({"kind":"mcpTool","name":"update-chapters","args":{"meeting_id":"m-1","chapters":[5]}})",
            "args.chapters[0] must be a JSON object"},
        BadRequestCase{"unknown_tool", R"({"kind":"mcpTool","name":"drop-all","args":{}})",
                       "Unknown tool \"drop-all\"."},
        BadRequestCase{
            "write_as_read_tool",
            R"({"kind":"readTool","name":"update-summary","args":{"meeting_id":"m-1","content":"x"}})",
            "\"update-summary\" changes meetings; a read-only server cannot call it."},
        BadRequestCase{"prompt_args_missing", R"({"kind":"mcpPrompt","name":"summarize-meeting"})",
                       "args must be a JSON object"},
        BadRequestCase{"uri_null", R"({"kind":"mcpResourceRead","uri":null})",
                       "uri must be a string"},
        BadRequestCase{"import_path_number", R"({"kind":"startImport","filePath":1})",
                       "filePath must be a string"}),
    test_support::case_name);

}  // namespace
}  // namespace sample_app_test
