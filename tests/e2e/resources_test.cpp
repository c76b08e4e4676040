// resources/templates/list, resources/list and resources/read end to end, in both modes and
// for every reply kind; library mode never reaches the app.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bridge_session.hpp"
#include "support/named_case.hpp"

namespace e2e {
namespace {

using test_support::Behaviour;

// The same messages that prompts carry as text are used here as -32603 error messages.
const std::string not_running = "veltu isn't running. Open the app, then retry.";
const std::string unavailable = "App bridge unavailable in this build.";
const std::string unexpected = "Unexpected reply from veltu.";

Json resource_template(const std::string& uri_template, const std::string& name,
                       const std::string& description, const std::string& mime_type) {
  return {{"description", description},
          {"mimeType", mime_type},
          {"name", name},
          {"uriTemplate", uri_template}};
}

// A session with no bridge is enough, since the templates are listed without asking the app. The
// order is metadata, transcript, summary.
TEST(ResourceTemplates, NormalModeListsTheThreeTemplatesInOrder) {
  NoBridgeSession session;
  const Json templates = Json::array(
      {resource_template(
           "meeting://{meetingId}", "Recording metadata",
           "Recording metadata including title, dates, stats, speakers, and user-applied tags",
           "application/json"),
       resource_template(
           "meeting://{meetingId}/transcript", "Recording transcript",
           "Full recording transcript formatted as markdown with speaker labels and timestamps",
           "text/markdown"),
       resource_template("meeting://{meetingId}/summary", "Recording summary",
                         "Stored LLM-generated meeting summary as markdown. Returns a placeholder "
                         "message when no summary has been persisted yet.",
                         "text/markdown")});
  EXPECT_EQ(answer_of(session.veltu->request("resources/templates/list")),
            (Json{{"result", {{"resourceTemplates", templates}}}}));
}

TEST(ResourcesInLibraryMode, ListsAreEmptyAndReadsRefusedWithoutContactingTheApp) {
  AppSession session(Mode::library);
  EXPECT_EQ(answer_of(session.veltu->request("resources/templates/list")),
            (Json{{"result", {{"resourceTemplates", Json::array()}}}}));
  EXPECT_EQ(answer_of(session.veltu->request("resources/list")),
            (Json{{"result", {{"resources", Json::array()}}}}));
  // The read is refused with -32002 even when uri is missing. In library mode the refusal
  // therefore comes before any parameter check, unlike in normal mode.
  for (const Json& params : {Json{{"uri", "meeting://42"}}, Json::object()}) {
    EXPECT_EQ(answer_of(session.veltu->request("resources/read", params)),
              error_answer(-32002, "This server has no resources."));
  }
  EXPECT_TRUE(session.app.requests().empty());
}

struct ListCase : test_support::NamedCase {
  std::string reply_line;  // empty: the app closes without answering
  Json expected;
};

// Entries keep the app's order, not a sorted one. Each entry gets mimeType application/json
// whatever its uri, even a summary uri or a foreign scheme, and an empty description is kept as
// is. A failed reply's message becomes the error. Text and notFound are unexpected here, and a
// close without an answer means the app is not running.
const std::vector<ListCase> list_cases = {
    {"ThreeEntriesInOrder",
     R"({"kind":"resourceList","entries":[)"
     R"({"uri":"meeting://9/summary","name":"Nine","description":"summary of nine"},)"
     R"({"uri":"meeting://1","name":"One","description":"first"},)"
     R"({"uri":"other://x","name":"X","description":""}]})",
     {{"result",
       {{"resources", Json::array({{{"description", "summary of nine"},
                                    {"mimeType", "application/json"},
                                    {"name", "Nine"},
                                    {"uri", "meeting://9/summary"}},
                                   {{"description", "first"},
                                    {"mimeType", "application/json"},
                                    {"name", "One"},
                                    {"uri", "meeting://1"}},
                                   {{"description", ""},
                                    {"mimeType", "application/json"},
                                    {"name", "X"},
                                    {"uri", "other://x"}}})}}}}},
    {"NoEntries",
     R"({"kind":"resourceList","entries":[]})",
     {{"result", {{"resources", Json::array()}}}}},
    {"Failed", R"({"kind":"failed","message":"index rebuilding"})",
     error_answer(-32603, "index rebuilding")},
    {"Text", R"({"kind":"text","message":"hi","isError":false})", error_answer(-32603, unexpected)},
    {"NotFound", R"({"kind":"notFound","message":"nothing"})", error_answer(-32603, unexpected)},
    {"ClosedWithoutAnswer", "", error_answer(-32603, not_running)},
};

class ResourcesList : public testing::TestWithParam<ListCase> {};

TEST_P(ResourcesList, MapsTheAppsReply) {
  AppSession session;
  session.app.always(reply_or_close(GetParam().reply_line));
  // The cursor is accepted but not forwarded. The app receives only the client member and the
  // mcpResourceList kind.
  EXPECT_EQ(answer_of(session.veltu->request("resources/list", {{"cursor", "abc"}})),
            GetParam().expected);
  EXPECT_EQ(session.app.requests(),
            std::vector<std::string>{client_member + R"("kind":"mcpResourceList"})"});
}

INSTANTIATE_TEST_SUITE_P(EveryReply, ResourcesList, testing::ValuesIn(list_cases),
                         test_support::case_name);

struct ReadCase : test_support::NamedCase {
  std::string reply_line;  // empty: the app closes without answering
  Json expected;
};

// The uri in the result is the one in the app's reply, including its query, not the one requested,
// and mimeType is plain "text". notFound maps to -32002 with the app's message, while failed maps
// to -32603.
const std::vector<ReadCase> read_cases = {
    {"ResourceCarriesTheAppsUri",
     R"({"kind":"resource","uri":"meeting://42/summary?v=2","text":"# Notes\n- one"})",
     {{"result",
       {{"contents", Json::array({{{"mimeType", "text"},
                                   {"text", "# Notes\n- one"},
                                   {"uri", "meeting://42/summary?v=2"}}})}}}}},
    {"NotFound", R"({"kind":"notFound","message":"No meeting 42"})",
     error_answer(-32002, "No meeting 42")},
    {"Failed", R"({"kind":"failed","message":"disk error"})", error_answer(-32603, "disk error")},
    {"Prompt", R"({"kind":"prompt","text":"t"})", error_answer(-32603, unexpected)},
    {"Structured", R"({"kind":"structured","value":1})", error_answer(-32603, unexpected)},
    {"ClosedWithoutAnswer", "", error_answer(-32603, not_running)},
};

class ResourcesRead : public testing::TestWithParam<ReadCase> {};

TEST_P(ResourcesRead, SendsTheUriVerbatimAndMapsTheAppsReply) {
  AppSession session;
  session.app.always(reply_or_close(GetParam().reply_line));
  // The requested uri reaches the app unchanged in an mcpResourceRead request, whatever reply
  // follows.
  EXPECT_EQ(answer_of(session.veltu->request("resources/read", {{"uri", "meeting://42/summary"}})),
            GetParam().expected);
  EXPECT_EQ(session.app.requests(),
            std::vector<std::string>{client_member +
                                     R"("kind":"mcpResourceRead","uri":"meeting://42/summary"})"});
}

INSTANTIATE_TEST_SUITE_P(EveryReply, ResourcesRead, testing::ValuesIn(read_cases),
                         test_support::case_name);

// A missing or non-string uri is refused with -32602, worded "failed to deserialize parameters"
// unlike the prompt refusals. Nothing is sent to the app.
TEST(ResourcesRead, AUriThatIsNotAStringIsRefusedBeforeAnythingIsSent) {
  AppSession session;
  EXPECT_EQ(answer_of(session.veltu->request("resources/read", Json::object())),
            error_answer(-32602, "failed to deserialize parameters: missing field `uri`"));
  EXPECT_EQ(answer_of(session.veltu->request("resources/read", {{"uri", 42}})),
            error_answer(-32602,
                         "failed to deserialize parameters: invalid type: integer `42`, expected "
                         "a string"));
  EXPECT_TRUE(session.app.requests().empty());
}

// Unlike prompts, which turn a missing app into text, resources report it as a -32603 error. The
// message differs between no bridge and an app that is down.
TEST(ResourcesWithoutApp, NoBridgeAndAppDownAreInternalErrors) {
  NoBridgeSession no_bridge;
  EXPECT_EQ(answer_of(no_bridge.veltu->request("resources/list")),
            error_answer(-32603, unavailable));
  EXPECT_EQ(answer_of(no_bridge.veltu->request("resources/read", {{"uri", "meeting://1"}})),
            error_answer(-32603, unavailable));
  AppDownSession down;
  EXPECT_EQ(answer_of(down.veltu->request("resources/list")), error_answer(-32603, not_running));
  EXPECT_EQ(answer_of(down.veltu->request("resources/read", {{"uri", "meeting://1"}})),
            error_answer(-32603, not_running));
}

}  // namespace
}  // namespace e2e
