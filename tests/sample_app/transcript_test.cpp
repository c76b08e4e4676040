// get-transcript: formats, timestamps, the source filter, the since watermark, a live meeting and
// library mode's parts.
#include "mcp_server/library_fence.hpp"
#include "sample_app/sample_app_fixture.hpp"
#include "support/named_case.hpp"

namespace sample_app_test {
namespace {

using namespace std::chrono_literals;

// One table row: args are laid over the all-null defaults of the test below, transcript is the
// exact text expected back, and latest_segment_at is the expected watermark.
struct TranscriptCase : test_support::NamedCase {
  Json args;
  const char* transcript;
  Json latest_segment_at;
};

class Transcript : public SampleAppTest, public ::testing::WithParamInterface<TranscriptCase> {};

TEST_P(Transcript, RendersTheSegmentsAskedFor) {
  // Every argument starts as an explicit null, so a case names only what it changes and the null
  // path of each optional argument is exercised by default.
  Json args = {{"meeting_id", "m-1"},
               {"since", nullptr},
               {"source", nullptr},
               {"format", nullptr},
               {"include_timestamps", nullptr}};
  // update replaces keys that are already present, so a case's {"format":"plain"} overwrites the
  // null format rather than adding a second entry.
  args.update(GetParam().args);
  const Json result = call("get-transcript", args);
  EXPECT_EQ(result["transcript"], GetParam().transcript);
  // The watermark is the time of the newest segment the reply contains. In the source case only
  // the 00:00:20 segment passes the filter, so the watermark stops there and not at the meeting's
  // last segment.
  EXPECT_EQ(result["latestSegmentAt"], GetParam().latest_segment_at);
  EXPECT_EQ(result["meetingId"], "m-1");
}

// Markdown bolds the speaker label and separates segments with a blank line, while plain gives one
// line per segment. The since filter is exclusive: since set to the 00:00:05 segment's own time
// drops that segment and keeps 00:00:20 and 00:01:00.
INSTANTIATE_TEST_SUITE_P(
    Cases, Transcript,
    ::testing::Values(TranscriptCase{"markdown_with_timestamps_by_default", Json::object(),
                                     "**[00:00:05] Ann Ito:** The budget is tight.\n\n"
                                     "**[00:00:20] Bo Lund:** Then cut the travel budget.\n\n"
                                     "**[00:01:00] Ann Ito:** Agreed, travel goes.\n",
                                     "2026-11-02T09:01:00.000Z"},
                      TranscriptCase{
                          "plain_without_timestamps",
                          {{"format", "plain"}, {"include_timestamps", false}},
                          "Ann Ito: The budget is tight.\nBo Lund: Then cut the travel budget.\n"
                          "Ann Ito: Agreed, travel goes.\n",
                          "2026-11-02T09:01:00.000Z"},
                      TranscriptCase{"markdown_without_timestamps",
                                     {{"include_timestamps", false}},
                                     "**Ann Ito:** The budget is tight.\n\n"
                                     "**Bo Lund:** Then cut the travel budget.\n\n"
                                     "**Ann Ito:** Agreed, travel goes.\n",
                                     "2026-11-02T09:01:00.000Z"},
                      TranscriptCase{"since_a_watermark",
                                     {{"format", "plain"}, {"since", "2026-11-02T09:00:05.000Z"}},
                                     "[00:00:20] Bo Lund: Then cut the travel budget.\n"
                                     "[00:01:00] Ann Ito: Agreed, travel goes.\n",
                                     "2026-11-02T09:01:00.000Z"},
                      // Nothing new: an empty transcript, and the watermark stays where it was.
                      TranscriptCase{"since_the_last_segment",
                                     {{"since", "2026-11-02T09:01:00.000Z"}},
                                     "",
                                     "2026-11-02T09:01:00.000Z"},
                      TranscriptCase{"source",
                                     {{"format", "plain"}, {"source", "system"}},
                                     "[00:00:20] Bo Lund: Then cut the travel budget.\n",
                                     "2026-11-02T09:00:20.000Z"}),
    test_support::case_name);

// Meeting m-3 is still recording, so what the transcript holds depends on the fixture clock now_.
TEST_F(SampleAppTest, LiveMeetingGrowsAndSinceFetchesOnlyWhatIsNew) {
  const Json args = {{"meeting_id", "m-3"}, {"format", "plain"}};
  const Json first = call("get-transcript", args);
  EXPECT_EQ(first["transcript"], "[00:00:10] Ann Ito: Standup starts now.\n");
  EXPECT_EQ(first["state"], "recording");

  Json again = args;
  // Feeding the reply's own latestSegmentAt back as since is the polling pattern: it yields an
  // empty transcript until a newer segment exists.
  again["since"] = first["latestSegmentAt"];
  EXPECT_EQ(call("get-transcript", again)["transcript"], "");

  // Advancing the shared clock by 30 s is the only thing that makes the next segment visible, so
  // the same request now returns exactly one new line.
  now_ += 30s;  // the meeting reaches 00:01:30
  const Json later = call("get-transcript", again);
  EXPECT_EQ(later["transcript"], "[00:01:30] Ann Ito: Still going.\n");
  EXPECT_EQ(later["latestSegmentAt"], "2026-12-01T12:00:30.000Z");
}

// The text of a library-mode reply, without its fence, parsed.
Json unfenced(const mcp_bridge::McpReply& reply) {
  // Only a non-error Text reply is accepted; any other variant records a failure and returns null,
  // so the caller's later expectations fail against null rather than crashing.
  const auto* text = std::get_if<mcp_bridge::reply::Text>(&reply);
  if (!text || text->is_error) {
    ADD_FAILURE() << "not a plain text reply";
    return nullptr;
  }
  const std::string& fenced = text->message;
  // A fenced reply is an opening marker line, the library_fence_notice line, the JSON body, and
  // then a closing marker line. The body is cut out by the lengths of both framing strings, so the
  // prefix and suffix checks below must hold for the cut to be meaningful.
  const std::string opening =
      "[veltu:library =]\n" + std::string(mcp_server::library_fence_notice) + "\n";
  const std::string closing = "[/veltu:library =]\n";
  EXPECT_TRUE(fenced.starts_with(opening)) << fenced;
  EXPECT_TRUE(fenced.ends_with(closing)) << fenced;
  return Json::parse(
      fenced.substr(opening.size(), fenced.size() - opening.size() - closing.size()));
}

TEST_F(SampleAppTest, LibraryModeReadsALongTranscriptInParts) {
  // This replaces the fixture's app with one built from the same library and the same controllable
  // clock, with options under which m-1's three-segment transcript comes back in two parts.
  app_ = sample_app::SampleApp(*sample_app::parse_library(fixture_library, now_),
                               sample_app::SampleAppOptions{[this] { return now_; }, 5, 20s});
  Json request = {{"kind", "readTool"},
                  {"name", "get-transcript"},
                  {"args", {{"meeting_id", "m-1"}, {"format", "plain"}}}};
  // The first part ends with a continuation line in place of the third segment, and its
  // latestSegmentAt points at the last segment it did include.
  const Json first = unfenced(ask(request));
  EXPECT_EQ(first["transcript"],
            "[00:00:05] Ann Ito: The budget is tight.\n"
            "[00:00:20] Bo Lund: Then cut the travel budget.\n"
            "[continues: call again with since set to this reply's latestSegmentAt]\n");

  // Reusing that watermark as since resumes exactly after the second segment, so no segment is
  // repeated or skipped across the two parts.
  request["args"]["since"] = first["latestSegmentAt"];
  const Json second = unfenced(ask(request));
  EXPECT_EQ(second["transcript"], "[00:01:00] Ann Ito: Agreed, travel goes.\n");
}

// Library mode fences read tools other than get-transcript as well; get-meeting is used here as a
// second example.
TEST_F(SampleAppTest, LibraryModeAnswersEveryReadToolAsFencedText) {
  const Json detail = unfenced(
      ask({{"kind", "readTool"}, {"name", "get-meeting"}, {"args", {{"meeting_id", "m-2"}}}}));
  EXPECT_EQ(detail["title"], "Design sync");
}

}  // namespace
}  // namespace sample_app_test
