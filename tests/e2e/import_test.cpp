// import-file end to end: the request line, every answer of the app and every refusal, the
// checks made before anything is sent, and the 30-second limit.

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

#include "bridge_session.hpp"
#include "support/named_case.hpp"

namespace e2e {
namespace {

using test_support::Behaviour;

// This refusal text is given whenever an import's answer is missing, does not decode, or closes
// without a reply, not only when no socket exists.
const std::string import_not_running =
    "veltu isn't running \u2014 open the app, then retry the import.";
// Given for a rejection reason the server does not know. Names are matched case-sensitively, as
// the NamedReasonInOtherCase row shows.
const std::string unknown_reason =
    "Can't import: veltu refused, for a reason this version can't explain. Restart your MCP "
    "client to pick up the current veltu, then retry.";

// The expected result of an accepted import is a structured answer holding the app's meeting id
// with started set to true.
Json started(const std::string& meeting_id) {
  return structured_answer({{"meetingId", meeting_id}, {"started", true}});
}

// Refusals are text results flagged as errors.
Json refusal(const std::string& text) {
  return text_result(text, true);
}

struct AnswerCase : test_support::NamedCase {
  std::string answer;
  Json expected;
};

// Each row pairs the app's raw answer line with the tool result it must become. A meetingId string
// wins over any rejection, even an empty id, while a null id with no rejection counts as neither.
// A badFile rejection without a message does not decode and reads like a missing app.
const std::vector<AnswerCase> answer_cases = {
    {"Started", R"({"meetingId":"m-42"})", started("m-42")},
    {"StartedWithEmptyId", R"({"meetingId":""})", started("")},
    {"MeetingIdWinsOverRejection", R"({"meetingId":"m-7","rejection":{"reason":"busy"}})",
     started("m-7")},
    {"Neither", "{}", refusal("Import was neither started nor rejected.")},
    {"NullMeetingIdAndNoRejection", R"({"meetingId":null})",
     refusal("Import was neither started nor rejected.")},
    {"Busy", R"({"rejection":{"reason":"busy"}})",
     refusal("Can't import: a recording or import is already in progress. Stop it, then retry.")},
    {"ModelsNotReady", R"({"rejection":{"reason":"modelsNotReady"}})",
     refusal("Can't import: transcription models are still downloading. Wait, then retry.")},
    {"BadFileMessageVerbatim",
     R"({"rejection":{"message":"No such file: /tmp/missing.m4a","reason":"badFile"}})",
     refusal("No such file: /tmp/missing.m4a")},
    {"UnavailableMessageVerbatim",
     R"({"rejection":{"reason":"unavailable","message":"Importing is paused."}})",
     refusal("Importing is paused.")},
    {"UnknownReason", R"({"rejection":{"reason":"diskFull"}})", refusal(unknown_reason)},
    {"NamedReasonInOtherCase", R"({"rejection":{"reason":"Busy"}})", refusal(unknown_reason)},
    {"Undecodable", R"({"rejection":{"reason":"badFile"}})", refusal(import_not_running)},
    {"ClosedWithoutAnswer", "", refusal(import_not_running)},
};

class ImportAnswer : public testing::TestWithParam<AnswerCase> {};

TEST_P(ImportAnswer, BecomesItsResult) {
  AppSession session;
  // An empty answer in a row makes the app close the connection at once instead of replying.
  if (GetParam().answer.empty()) {
    session.app.always(Behaviour::close_at_once());
  } else {
    session.app.always(Behaviour::reply(GetParam().answer));
  }
  EXPECT_EQ(call_tool(*session.veltu, "import-file", {{"file_path", "/tmp/missing.m4a"}}),
            GetParam().expected);
  // The request line is checked for every row: each answer is given to the same startImport line,
  // which has no title member.
  EXPECT_EQ(session.app.requests(),
            std::vector<std::string>{client_member +
                                     R"("kind":"startImport","filePath":"/tmp/missing.m4a"})"});
}

// Each row runs as a test of its own, named after its case.
INSTANTIATE_TEST_SUITE_P(EveryAnswer, ImportAnswer, testing::ValuesIn(answer_cases),
                         test_support::case_name);

TEST(ImportRequest, TitleTravelsUnchangedAndAbsentMeansNoMember) {
  struct Case {
    Json arguments;
    std::string line;
  };
  // A null title is dropped just like an absent one. An empty or padded title and a path that is
  // not normalised are sent byte for byte.
  const std::vector<Case> cases = {
      {{{"file_path", "/Users/a/rec.m4a"}},
       client_member + R"("kind":"startImport","filePath":"/Users/a/rec.m4a"})"},
      {{{"file_path", "/Users/a/rec.m4a"}, {"title", nullptr}},
       client_member + R"("kind":"startImport","filePath":"/Users/a/rec.m4a"})"},
      {{{"file_path", "/Users/a/rec.m4a"}, {"title", ""}},
       client_member + R"("kind":"startImport","filePath":"/Users/a/rec.m4a","title":""})"},
      {{{"file_path", "/Users/a/my rec.m4a"}, {"title", "  Team sync  "}},
       client_member +
           R"("kind":"startImport","filePath":"/Users/a/my rec.m4a","title":"  Team sync  "})"},
      {{{"file_path", "/a/../b/./c.wav"}, {"title", "x"}},
       client_member + R"("kind":"startImport","filePath":"/a/../b/./c.wav","title":"x"})"},
  };
  // One session serves every case, so the app's request list grows by one line per call, in order.
  AppSession session;
  session.app.always(Behaviour::reply(R"({"meetingId":"m1"})"));
  std::vector<std::string> expected_lines;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(call_tool(*session.veltu, "import-file", c.arguments), started("m1"));
    expected_lines.push_back(c.line);
  }
  EXPECT_EQ(session.app.requests(), expected_lines);
}

TEST(ImportLocalRefusal, PathsThatAreNotAbsoluteAreRefusedWithoutSending) {
  // Empty, relative, home-relative, drive-letter and leading-space paths are all refused, and the
  // refusal quotes the path exactly as given.
  const std::vector<std::string> paths = {"", "recordings/a.m4a", "~/a.m4a", "C:\\rec\\a.m4a",
                                          " /tmp/a.m4a"};
  AppSession session;
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    EXPECT_EQ(call_tool(*session.veltu, "import-file", {{"file_path", path}}),
              refusal("file_path must be absolute: " + path));
  }
  // None of the refusals reached the app.
  EXPECT_TRUE(session.app.requests().empty());
}

TEST(ImportLocalRefusal, WithoutBridgeTheBridgeIsNamedBeforeThePath) {
  NoBridgeSession session;
  // Even a relative path gets the bridge message, so the bridge check comes before the path check.
  for (const std::string path : {"relative.m4a", "/tmp/a.m4a"}) {
    SCOPED_TRACE(path);
    EXPECT_EQ(call_tool(*session.veltu, "import-file", {{"file_path", path}}),
              refusal("App bridge unavailable in this build."));
  }
}

TEST(ImportLocalRefusal, AppNotRunningGivesTheImportTextAtOnce) {
  AppDownSession session;
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(call_tool(*session.veltu, "import-file", {{"file_path", "/tmp/a.m4a"}}),
            refusal(import_not_running));
  // A missing socket is answered at once rather than after the 30-second limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 30s);  // not waited out at the limit
}

// Decoding fails before the tool runs, so the answer is a JSON-RPC invalid-params error rather
// than a text refusal.
TEST(ImportLocalRefusal, UndecodableArgumentsAreRefusedBeforeAnythingIsSent) {
  AppSession session;
  EXPECT_EQ(call_tool(*session.veltu, "import-file", {{"title", "x"}}),
            error_answer(-32602, "failed to deserialize parameters: missing field `file_path`"));
  EXPECT_TRUE(session.app.requests().empty());
}

// In library mode, import-file is not in the catalogue, and calling it is an invalid-params error.
TEST(ImportLibraryMode, TheToolIsNotOffered) {
  AppSession session(Mode::library);
  EXPECT_EQ(call_tool(*session.veltu, "import-file", {{"file_path", "/tmp/a.m4a"}}),
            error_answer(-32602, "tool not found"));
  EXPECT_TRUE(session.app.requests().empty());
}

// The real limit, in a suite of its own that is labelled and runs beside the rest.
TEST(RealTimeLimit, SilentAppGivesTheImportRefusalAfterThirtySeconds) {
  AppSession session;
  session.app.always(Behaviour::never_answer());
  const auto start = std::chrono::steady_clock::now();
  // The client's own wait is the 30-second limit plus the helper's patience. This way the test
  // sees the server's refusal instead of timing out first.
  const Json answer = call_tool(*session.veltu, "import-file", {{"file_path", "/tmp/a.m4a"}},
                                30s + test_support::patience);
  const auto elapsed = std::chrono::steady_clock::now() - start;
  EXPECT_EQ(answer, refusal(import_not_running));
  // 29.9 seconds leaves 100 ms of slack for timers on the early side; the upper bound allows the
  // shared lateness.
  EXPECT_GE(elapsed, 29900ms);
  EXPECT_LT(elapsed, 30s + test_support::lateness);
}

}  // namespace
}  // namespace e2e
