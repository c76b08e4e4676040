// Reading a library file: the committed sample library, and one clear message per misfit.
#include <sys/wait.h>

#include <cstdio>
#include <fstream>

#include "sample_app/sample_app_fixture.hpp"
#include "support/named_case.hpp"
#include "support/temp_dir.hpp"

namespace sample_app_test {
namespace {

// Every load is given this fixed time, so values computed from the load time, such as where a
// recording meeting started, come out the same on each run.
const sample_app::TimePoint load_time = at("2026-12-01T12:00:00.000Z");

TEST(SampleLibrary, CommittedLibraryLoadsWithOneMeetingStillRecording) {
  auto library = sample_app::load_library(VELTU_SAMPLE_LIBRARY, load_time);
  ASSERT_TRUE(library.has_value()) << library.error();
  // At least three meetings are expected, since the misfit cases below refer to `meetings[2]`.
  ASSERT_GE(library->meetings.size(), 3u);
  const auto recording = std::count_if(library->meetings.begin(), library->meetings.end(),
                                       [](const auto& m) { return m.state == "recording"; });
  // Exactly one meeting in the committed library may be in the recording state.
  EXPECT_EQ(recording, 1);
  for (const auto& meeting : library->meetings) {
    EXPECT_FALSE(meeting.segments.empty()) << meeting.id;
    EXPECT_FALSE(meeting.speakers.empty()) << meeting.id;
  }
}

TEST(SampleLibrary, RecordingMeetingStartedItsRecordedSoFarBeforeLoading) {
  // `parse_library` reads the fixture text directly, while `load_library` above reads a file from
  // a path.
  auto library = sample_app::parse_library(fixture_library, load_time);
  ASSERT_TRUE(library.has_value()) << library.error();
  // The start is derived as the load time minus the meeting's `recordedSoFar`. The fixture gives
  // 00:01:00, so the start is exactly one minute before `load_time`.
  EXPECT_EQ(sample_app::format_iso_time(library->find("m-3")->started_at),
            "2026-12-01T11:59:00.000Z");
}

// `replace` is swapped for `with` at its first occurrence only. It must be long enough to occur in
// the fixture at the intended place.
struct MisfitCase : test_support::NamedCase {
  const char* replace;  // a piece of the fixture
  const char* with;
  const char* message;
};

class LibraryMisfits : public ::testing::TestWithParam<MisfitCase> {};

TEST_P(LibraryMisfits, NameThePlace) {
  std::string text = fixture_library;
  const std::string piece = GetParam().replace;
  const auto where = text.find(piece);
  // If the fixture no longer contains the piece, the test stops here and shows the piece, rather
  // than failing later with an unrelated parse result.
  ASSERT_NE(where, std::string::npos) << piece;
  text.replace(where, piece.size(), GetParam().with);
  auto library = sample_app::parse_library(text, load_time);
  ASSERT_FALSE(library.has_value());
  // The message must match exactly, including the path to the field at fault.
  EXPECT_EQ(library.error(), GetParam().message);
}

// The paths use zero-based indices. For example, renaming the second meeting's id to m-1 is
// reported at `meetings[1].id`. Renaming `recordedSoFar` reports it missing at `meetings[2]`, the
// meeting that is recording.
INSTANTIATE_TEST_SUITE_P(
    Cases, LibraryMisfits,
    ::testing::Values(
        MisfitCase{"not_json", R"("app": {)", R"("app": {,)",
                   "not JSON: parse error at line 2, column 11: syntax error while parsing "
                   "object key - unexpected ','; expected string literal"},
        MisfitCase{"no_app", R"("app")", R"("application")", "app: missing"},
        MisfitCase{"flag_type", R"("modelsReady": true)", R"("modelsReady": "yes")",
                   "app.modelsReady: expected true or false"},
        MisfitCase{"unknown_open_meeting", R"("openMeetingId": "m-3")", R"("openMeetingId": "m-8")",
                   "app.openMeetingId: no meeting with this id"},
        MisfitCase{"speakers_not_array", R"([{"id": "s-cy", "label": "Cy Okafor"}])",
                   R"({"id": "s-cy", "label": "Cy Okafor"})",
                   "meetings[1].speakers: expected an array"},
        MisfitCase{"state", R"("state": "ended",
     "startedAt": "2026-11-05)",
                   R"("state": "paused",
     "startedAt": "2026-11-05)",
                   "meetings[1].state: \"paused\" is not one of recording, processing, ended"},
        MisfitCase{"time", "2026-11-02T09:30:00.000Z\",\n", "2026-11-02 09:30\",\n",
                   "meetings[0].endedAt: expected an ISO 8601 time such as "
                   "2026-11-02T09:30:00.000Z"},
        MisfitCase{"ended_before_started", "\"endedAt\": \"2026-11-05T14:10:00.000Z\"",
                   "\"endedAt\": \"2026-11-05T13:10:00.000Z\"",
                   "meetings[1].endedAt: before startedAt"},
        MisfitCase{"offset", R"("at": "00:00:20")", R"("at": "20s")",
                   "meetings[0].segments[1].at: expected an offset HH:MM:SS"},
        MisfitCase{"source", R"("source": "system", "text": "The new)",
                   R"("source": "radio", "text": "The new)",
                   "meetings[1].segments[0].source: \"radio\" is not one of microphone, system"},
        MisfitCase{"unknown_speaker", R"("speaker": "s-cy")", R"("speaker": "s-zed")",
                   "meetings[1].segments[0].speaker: no speaker \"s-zed\" in this meeting"},
        MisfitCase{"unknown_assignee", R"("assigneeSpeakerId": "s-bo")",
                   R"("assigneeSpeakerId": "s-cy")",
                   "meetings[0].actionPoints[0].assigneeSpeakerId: no speaker \"s-cy\" in this "
                   "meeting"},
        MisfitCase{"duplicate_meeting", R"("id": "m-2")", R"("id": "m-1")",
                   "meetings[1].id: \"m-1\" is used by an earlier meeting"},
        MisfitCase{"duplicate_action_point", R"("id": "ap-2")", R"("id": "ap-7")",
                   "meetings[0].actionPoints[1].id: \"ap-7\" is used by an earlier action point"},
        MisfitCase{"chapter_timestamp", R"("timestamp": "00:00:00")", R"("timestamp": "0")",
                   "meetings[0].chapters[0].timestamp: expected an offset HH:MM:SS"},
        MisfitCase{"recording_without_progress", R"("recordedSoFar": "00:01:00")",
                   R"("recorded": "00:01:00")", "meetings[2].recordedSoFar: missing"},
        MisfitCase{"tag_type", R"("tags": ["Finance"])", R"("tags": [7])",
                   "meetings[0].tags[0]: expected a string"}),
    test_support::case_name);

// The program itself: a library that does not fit is one line on standard error and status 1.
TEST(SampleAppProgram, LibraryThatDoesNotFitEndsWithStatusOne) {
  // The temporary directory holds both the broken library file and the app directory passed to the
  // program.
  test_support::TempDir dir;
  const std::string library = dir.path() + "/broken.json";
  // The only meeting has a numeric id, which fails the string check at `meetings[0].id`.
  std::ofstream(library) << R"({"app": {"openMeetingId": null, "modelsReady": true,
    "importsAvailable": true}, "meetings": [{"id": 5}]})";
  // `2>&1` sends standard error into the pipe, so `popen` captures the program's one-line message.
  const std::string command = std::string(VELTU_SAMPLE_APP_BINARY) + " " + dir.path() +
                              "/app --library " + library + " 2>&1";
  FILE* output = ::popen(command.c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::string text;
  char buffer[256];
  // `fgets` stops at each line break or when the buffer is full; looping until it returns null
  // gathers all output up to end of file.
  while (std::fgets(buffer, sizeof buffer, output)) {
    text += buffer;
  }
  // `pclose` returns the child's wait status, which `WIFEXITED` and `WEXITSTATUS` then decode.
  const int status = ::pclose(output);
  // The message starts with the program's name and the library's path, then gives the same field
  // path `parse_library` reports.
  EXPECT_EQ(text, "veltu-sample-app: " + library + ": meetings[0].id: expected a string\n");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
}

}  // namespace
}  // namespace sample_app_test
