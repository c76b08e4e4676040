// The write tools of the sample app: changes that later reads see, and each refusal.
#include "sample_app/sample_app_fixture.hpp"
#include "support/named_case.hpp"

namespace sample_app_test {
namespace {

// Collects the ids in the order they were listed, so comparing the result against a vector also
// checks the listing order.
std::vector<std::string> action_point_ids(const Json& listed) {
  std::vector<std::string> ids;
  for (const Json& point : listed["actionPoints"]) {
    ids.push_back(point["id"]);
  }
  return ids;
}

// The created point's description comes back trimmed of surrounding spaces, its status starts as
// open, the assignee label is resolved from the meeting's speakers, and createdAt is the fixture
// clock's current time.
TEST_F(SampleAppTest, ActionPointIsCreatedListedPatchedAndDeleted) {
  const Json created = call("create-action-point", {{"meeting_id", "m-1"},
                                                    {"description", "  Book a cheaper venue "},
                                                    {"assignee_speaker_id", "s-bo"}});
  EXPECT_EQ(created, (Json{{"id", "ap-8"},
                           {"meetingId", "m-1"},
                           {"description", "Book a cheaper venue"},
                           {"status", "open"},
                           {"assignee", {{"speakerId", "s-bo"}, {"label", "Bo Lund"}}},
                           {"createdAt", "2026-12-01T12:00:00.000Z"}}));
  // The expected order is exact, and the new ap-8 sits between ap-3 and ap-7 rather than at the
  // end.
  EXPECT_EQ(action_point_ids(call("list-action-points", {{"meeting_id", "m-1"}})),
            (std::vector<std::string>{"ap-2", "ap-3", "ap-8", "ap-7"}));

  // Omitted fields stay; clear_assignee wins over a new assignee.
  const Json patched = call("update-action-point", {{"id", "ap-8"},
                                                    {"description", nullptr},
                                                    {"status", "done"},
                                                    {"assignee_speaker_id", "s-ann"},
                                                    {"clear_assignee", true}});
  // A description given as null counts as omitted, so the trimmed text from creation survives the
  // patch.
  EXPECT_EQ(patched["description"], "Book a cheaper venue");
  EXPECT_EQ(patched["status"], "done");
  EXPECT_EQ(patched["assignee"], nullptr);

  // A successful delete answers with the id and a deleted flag rather than the deleted point.
  EXPECT_EQ(call("delete-action-point", {{"id", "ap-8"}}),
            (Json{{"id", "ap-8"}, {"deleted", true}}));
  EXPECT_EQ(action_point_ids(call("list-action-points", {{"meeting_id", "m-1"}})),
            (std::vector<std::string>{"ap-2", "ap-3", "ap-7"}));
  // Deleting the same id again is refused with a sentence, which shows the first delete really
  // removed it.
  EXPECT_EQ(refusal("delete-action-point", {{"id", "ap-8"}}), "No action point with id \"ap-8\".");
}

// Giving only assignee_speaker_id, without clear_assignee, sets the assignee and resolves its
// label from the meeting's speakers.
TEST_F(SampleAppTest, UpdateActionPointSetsAnAssignee) {
  EXPECT_EQ(call("update-action-point",
                 {{"id", "ap-2"}, {"assignee_speaker_id", "s-ann"}})["assignee"]["label"],
            "Ann Ito");
}

// One refusal row: the tool to call, its arguments, and the exact sentence the refusal must read.
struct RefusalCase : test_support::NamedCase {
  const char* tool;
  Json args;
  const char* message;
};

class WriteRefusals : public SampleAppTest, public ::testing::WithParamInterface<RefusalCase> {};

// The test snapshots m-1 through get-meeting before and after, so a refusal that still wrote
// something to m-1's title, tags or chapters would fail the equality.
TEST_P(WriteRefusals, AnswerASentenceAndChangeNothing) {
  const Json before = call("get-meeting", {{"meeting_id", "m-1"}});
  EXPECT_EQ(refusal(GetParam().tool, GetParam().args), GetParam().message);
  EXPECT_EQ(call("get-meeting", {{"meeting_id", "m-1"}}), before);
}

// The blank-description and blank-title cases use whitespace only, so the check runs after
// trimming. An unknown speaker is refused with the meeting's valid speakers listed, and a status
// outside the three allowed values is quoted back in the message.
INSTANTIATE_TEST_SUITE_P(
    Cases, WriteRefusals,
    ::testing::Values(
        RefusalCase{"create_unknown_meeting",
                    "create-action-point",
                    {{"meeting_id", "m-9"}, {"description", "x"}},
                    "No meeting with id \"m-9\"."},
        RefusalCase{"create_blank",
                    "create-action-point",
                    {{"meeting_id", "m-1"}, {"description", "  "}},
                    "description must not be empty."},
        RefusalCase{"create_stranger",
                    "create-action-point",
                    {{"meeting_id", "m-1"}, {"description", "x"}, {"assignee_speaker_id", "s-cy"}},
                    "No speaker \"s-cy\" in meeting m-1; its speakers are s-ann (Ann Ito), s-bo "
                    "(Bo Lund)."},
        RefusalCase{"update_unknown",
                    "update-action-point",
                    {{"id", "ap-99"}},
                    "No action point with id \"ap-99\"."},
        RefusalCase{"update_status",
                    "update-action-point",
                    {{"id", "ap-2"}, {"status", "closed"}},
                    "status must be \"suggested\", \"open\" or \"done\", not \"closed\"."},
        RefusalCase{"summary_not_generated",
                    "update-summary",
                    {{"meeting_id", "m-2"}, {"content", "x"}},
                    "Meeting m-2 has no notes summary yet. Generate one in the desktop app first."},
        RefusalCase{"title_blank",
                    "update-meeting-title",
                    {{"meeting_id", "m-1"}, {"title", " "}},
                    "title must not be empty."},
        RefusalCase{"tag_blank",
                    "add-meeting-tag",
                    {{"meeting_id", "m-1"}, {"tag_name", ""}},
                    "tag_name must not be empty."},
        RefusalCase{"chapters_unknown_meeting",
                    "update-chapters",
                    {{"meeting_id", "m-9"}, {"chapters", Json::array()}},
                    "No meeting with id \"m-9\"."}),
    test_support::case_name);

TEST_F(SampleAppTest, SummaryAndTitleAreReplaced) {
  EXPECT_EQ(call("update-summary", {{"meeting_id", "m-1"}, {"content", "## New"}}),
            (Json{{"meetingId", "m-1"}, {"summary", "## New"}}));
  EXPECT_EQ(call("get-summary", {{"meeting_id", "m-1"}})["summary"], "## New");
  EXPECT_EQ(call("update-meeting-title", {{"meeting_id", "m-1"}, {"title", "  Budget v2 "}}),
            (Json{{"meetingId", "m-1"}, {"title", "Budget v2"}}));
  EXPECT_EQ(call("get-meeting", {{"meeting_id", "m-1"}})["title"], "Budget v2");
}

// One step of the tag walk: the tool, the meeting it acts on, the name as typed, the tag name the
// reply resolves it to, and the meeting's expected tags afterwards.
struct TagStep {
  const char* tool;
  const char* meeting;
  const char* name;
  const char* resolved;
  std::vector<std::string> tags;  // the meeting's tags afterwards
};

// The steps share state and run in order. A name matching an existing tag case-insensitively takes
// that tag's spelling, so "finance" and "FINANCE" both resolve to "Finance". Adding a tag the
// meeting already has leaves the list unchanged. Removing a tag that does not exist echoes the
// name as typed and changes nothing.
TEST_F(SampleAppTest, TagsAttachAndDetachCaseInsensitively) {
  const std::vector<TagStep> steps = {
      {"add-meeting-tag", "m-2", "finance", "Finance", {"Finance"}},  // the library's spelling
      {"add-meeting-tag", "m-2", "FINANCE", "Finance", {"Finance"}},  // already there
      {"add-meeting-tag", "m-1", " Urgent ", "Urgent", {"Finance", "Urgent"}},
      {"add-meeting-tag", "m-2", "urgent", "Urgent", {"Finance", "Urgent"}},
      {"remove-meeting-tag", "m-1", "uRGENT", "Urgent", {"Finance"}},
      {"remove-meeting-tag", "m-1", "absent", "absent", {"Finance"}},  // a no-op
  };
  for (const TagStep& step : steps) {
    // Labels any failure with the step that caused it, since every step checks the same two
    // expressions.
    SCOPED_TRACE(std::string(step.tool) + " " + step.name);
    const Json result = call(step.tool, {{"meeting_id", step.meeting}, {"tag_name", step.name}});
    EXPECT_EQ(result["tag"], step.resolved);
    // Json(step.tags) turns the vector into a JSON array, so both the order and the spelling of
    // the tags are compared.
    EXPECT_EQ(call("get-meeting", {{"meeting_id", step.meeting}})["tags"], Json(step.tags));
  }
}

// given is the chapters argument as sent; kept is what both the reply and a later get-meeting must
// show.
struct ChaptersCase : test_support::NamedCase {
  Json given;
  Json kept;
};

class UpdateChapters : public SampleAppTest, public ::testing::WithParamInterface<ChaptersCase> {};

// After sorting by timestamp, the first kept chapter is moved to 00:00:00. For example, "Early" at
// 00:02:00 becomes 00:00:00, while "Later" keeps 00:10:00.
TEST_P(UpdateChapters, KeepsValidEntriesSortedWithTheFirstPinned) {
  const Json result =
      call("update-chapters", {{"meeting_id", "m-1"}, {"chapters", GetParam().given}});
  EXPECT_EQ(result["chapters"], GetParam().kept);
  EXPECT_EQ(call("get-meeting", {{"meeting_id", "m-1"}})["chapters"], GetParam().kept);
}

// Entries are dropped when the timestamp is not two-digit HH:MM:SS ("1:00"), when minutes exceed
// 59 ("00:61:00"), or when the title is blank after trimming. " Kept " at 00:04:00 survives
// trimmed and pinned to 00:00:00. An empty list, or a list with nothing valid, clears the
// chapters.
INSTANTIATE_TEST_SUITE_P(
    Cases, UpdateChapters,
    ::testing::Values(ChaptersCase{"sorted_and_pinned",
                                   Json::parse(R"([{"timestamp":"00:10:00","title":"Later"},
                                     {"timestamp":"00:02:00","title":"Early"}])"),
                                   Json::parse(R"([{"timestamp":"00:00:00","title":"Early"},
                                     {"timestamp":"00:10:00","title":"Later"}])")},
                      ChaptersCase{"malformed_and_untitled_dropped",
                                   Json::parse(R"([{"timestamp":"1:00","title":"Short"},
                                     {"timestamp":"00:61:00","title":"Minutes"},
                                     {"timestamp":"00:03:00","title":"  "},
                                     {"timestamp":"00:04:00","title":" Kept "}])"),
                                   Json::parse(R"([{"timestamp":"00:00:00","title":"Kept"}])")},
                      ChaptersCase{"empty_clears", Json::array(), Json::array()},
                      ChaptersCase{"nothing_valid_clears",
                                   Json::parse(R"([{"timestamp":"soon","title":"x"}])"),
                                   Json::array()}),
    test_support::case_name);

}  // namespace
}  // namespace sample_app_test
