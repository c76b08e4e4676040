// The read tools of the sample app: each request kind against the fixture library, as tables.
#include "sample_app/sample_app_fixture.hpp"
#include "support/named_case.hpp"

namespace sample_app_test {
namespace {

using namespace std::chrono_literals;

// `args` only overrides the base arguments built in the test body.
struct SearchCase : test_support::NamedCase {
  Json args;
  std::vector<std::string> hits;  // "meeting@timestamp", in rank order
};

class SearchTranscripts : public SampleAppTest, public ::testing::WithParamInterface<SearchCase> {};

TEST_P(SearchTranscripts, FindsTheSegmentsItsFiltersAllow) {
  // Every filter starts as null, so each row also checks that null is treated as absent. `update`
  // replaces only the keys a row names.
  Json args = {{"query", "budget"},
               {"meeting_id", nullptr},
               {"source", nullptr},
               {"speaker_label", nullptr},
               {"limit", nullptr}};
  args.update(GetParam().args);
  const Json result = call("search-transcripts", args);
  std::vector<std::string> hits;
  // The hits are joined as meeting@timestamp and keep the order of the results, so rank is part of
  // the comparison.
  for (const Json& hit : result["results"]) {
    hits.push_back(hit["meetingId"].get<std::string>() + "@" + hit["timestamp"].get<std::string>());
  }
  EXPECT_EQ(hits, GetParam().hits);
}

// Rank for "budget": "The budget is tight." has 4 words, the m-1 travel segment has 5 and the m-2
// segment has 7. "lun" matches part of "Bo Lund". m-3 is recorded only to 00:01:00, so its
// 00:01:30 "Still going." is not found yet.
INSTANTIATE_TEST_SUITE_P(
    Cases, SearchTranscripts,
    ::testing::Values(
        // Shorter segments about the query rank first.
        SearchCase{"one_word", Json::object(), {"m-1@00:00:05", "m-1@00:00:20", "m-2@00:00:10"}},
        SearchCase{"every_word_any_case", {{"query", "BUDGET travel"}}, {"m-1@00:00:20"}},
        SearchCase{"limit", {{"limit", 1}}, {"m-1@00:00:05"}},
        SearchCase{"meeting", {{"meeting_id", "m-2"}}, {"m-2@00:00:10"}},
        SearchCase{"source", {{"source", "system"}}, {"m-1@00:00:20", "m-2@00:00:10"}},
        SearchCase{"speaker_part", {{"speaker_label", "lun"}}, {"m-1@00:00:20"}},
        SearchCase{"live_meeting_so_far", {{"query", "standup"}}, {"m-3@00:00:10"}},
        SearchCase{"not_yet_recorded", {{"query", "still"}}, {}},
        SearchCase{"no_match", {{"query", "holiday"}}, {}}),
    test_support::case_name);

// "cut" occurs only in m-1 at 00:00:20. The context holds the texts of the segments directly
// before and after it.
TEST_F(SampleAppTest, SearchHitCarriesSpeakerSourceAndSurroundingSegments) {
  const Json hit = call("search-transcripts", {{"query", "cut"}})["results"][0];
  EXPECT_EQ(
      hit,
      (Json{{"meetingId", "m-1"},
            {"meetingTitle", "Budget review"},
            {"timestamp", "00:00:20"},
            {"speaker", "Bo Lund"},
            {"source", "system"},
            {"text", "Then cut the travel budget."},
            {"context", {{"before", "The budget is tight."}, {"after", "Agreed, travel goes."}}}}));
}

struct ListCase : test_support::NamedCase {
  Json args;
  std::vector<std::string> ids;  // newest first
};

class ListMeetings : public SampleAppTest, public ::testing::WithParamInterface<ListCase> {};

// Ids keep the listing order, so the newest-first order is part of the comparison.
TEST_P(ListMeetings, ListsTheMeetingsItsFiltersAllow) {
  const Json result = call("list-meetings", GetParam().args);
  std::vector<std::string> ids;
  for (const Json& row : result["meetings"]) {
    ids.push_back(row["id"]);
  }
  EXPECT_EQ(ids, GetParam().ids);
}

// The starts are m-3 on 2026-12-01, m-2 on 2026-11-05 and m-1 on 2026-11-02. "ann standup" needs
// both words, and only m-3 has Ann and a standup title. 15:00+02:00 is 13:00Z, which comes before
// m-2's 14:00Z start.
INSTANTIATE_TEST_SUITE_P(
    Cases, ListMeetings,
    ::testing::Values(ListCase{"all", Json::object(), {"m-3", "m-2", "m-1"}},
                      ListCase{"nulls_as_absent",
                               {{"query", nullptr},
                                {"since", nullptr},
                                {"before", nullptr},
                                {"state", nullptr},
                                {"limit", nullptr}},
                               {"m-3", "m-2", "m-1"}},
                      ListCase{"title_word", {{"query", "budget"}}, {"m-1"}},
                      ListCase{"words_across_fields", {{"query", "ann standup"}}, {"m-3"}},
                      ListCase{"summary_word", {{"query", "travel"}}, {"m-1"}},
                      ListCase{"since_date", {{"since", "2026-11-03"}}, {"m-3", "m-2"}},
                      ListCase{
                          "before_time_with_zone", {{"before", "2026-11-05T15:00+02:00"}}, {"m-1"}},
                      ListCase{"state", {{"state", "ended"}}, {"m-2", "m-1"}},
                      ListCase{"limit", {{"limit", 1}}, {"m-3"}}),
    test_support::case_name);

// `total` counts every match regardless of the limit. m-3 has no stored start time: the clock at
// 12:00:00 minus the 00:01:00 recorded so far gives 11:59:00 and 60 seconds.
TEST_F(SampleAppTest, MeetingRowsCountAllMatchesAndCarryTheirMetadata) {
  const Json result = call("list-meetings", {{"limit", 1}, {"state", "recording"}});
  EXPECT_EQ(result["total"], 1);
  EXPECT_EQ(result["meetings"][0], (Json{{"id", "m-3"},
                                         {"title", "Live standup"},
                                         {"state", "recording"},
                                         {"startedAt", "2026-12-01T11:59:00.000Z"},
                                         {"endedAt", nullptr},
                                         {"durationSeconds", 60},
                                         {"tags", Json::array()}}));
}

struct RefusalCase : test_support::NamedCase {
  const char* tool;
  Json args;
  const char* message;
};

class ReadRefusals : public SampleAppTest, public ::testing::WithParamInterface<RefusalCase> {};

// `refusal` returns the message only when the reply is an error Text, so a structured answer fails
// the test.
TEST_P(ReadRefusals, AnswerASentenceForTheAssistant) {
  EXPECT_EQ(refusal(GetParam().tool, GetParam().args), GetParam().message);
}

// The limit bounds 1 and 100 are probed just outside at 0 and 101. A query made only of
// punctuation holds no words. Every tool that takes a meeting id uses the same unknown-meeting
// sentence.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadRefusals,
    ::testing::Values(
        RefusalCase{"search_limit_zero",
                    "search-transcripts",
                    {{"query", "a"}, {"limit", 0}},
                    "limit must be between 1 and 100, not 0."},
        RefusalCase{"search_limit_above",
                    "search-transcripts",
                    {{"query", "a"}, {"limit", 101}},
                    "limit must be between 1 and 100, not 101."},
        RefusalCase{"search_source",
                    "search-transcripts",
                    {{"query", "a"}, {"source", "phone"}},
                    "source must be \"microphone\" or \"system\", not \"phone\"."},
        RefusalCase{"search_meeting",
                    "search-transcripts",
                    {{"query", "a"}, {"meeting_id", "x"}},
                    "No meeting with id \"x\"."},
        RefusalCase{"search_no_words",
                    "search-transcripts",
                    {{"query", " !? "}},
                    "query must hold at least one word."},
        RefusalCase{"list_state",
                    "list-meetings",
                    {{"state", "paused"}},
                    "state must be \"recording\", \"processing\" or \"ended\", not \"paused\"."},
        RefusalCase{"list_since",
                    "list-meetings",
                    {{"since", "yesterday"}},
                    "since must be an ISO 8601 date or time such as 2026-11-02 or "
                    "2026-11-02T09:30:00.000Z, not \"yesterday\"."},
        RefusalCase{"list_limit",
                    "list-meetings",
                    {{"limit", -3}},
                    "limit must be between 1 and 100, not -3."},
        RefusalCase{
            "meeting", "get-meeting", {{"meeting_id", "m-9"}}, "No meeting with id \"m-9\"."},
        RefusalCase{"transcript_meeting",
                    "get-transcript",
                    {{"meeting_id", "m-9"}},
                    "No meeting with id \"m-9\"."},
        RefusalCase{"transcript_format",
                    "get-transcript",
                    {{"meeting_id", "m-1"}, {"format", "html"}},
                    "format must be \"markdown\" or \"plain\", not \"html\"."},
        RefusalCase{"summary_meeting",
                    "get-summary",
                    {{"meeting_id", "m-9"}},
                    "No meeting with id \"m-9\"."},
        RefusalCase{"action_points_meeting",
                    "list-action-points",
                    {{"meeting_id", "m-9"}},
                    "No meeting with id \"m-9\"."}),
    test_support::case_name);

TEST_F(SampleAppTest, MeetingDetailCountsSegmentsSpeakersAndWords) {
  const Json detail = call("get-meeting", {{"meeting_id", "m-1"}});
  // The m-1 texts have 4, 5 and 3 words, which makes 12, and 09:00 to 09:30 is 1800 seconds.
  // speakers[1] is Bo Lund, following the fixture order.
  EXPECT_EQ(detail["segmentCount"], 3);
  EXPECT_EQ(detail["speakerCount"], 2);
  EXPECT_EQ(detail["wordCount"], 12);
  EXPECT_EQ(detail["durationSeconds"], 1800);
  EXPECT_EQ(detail["speakers"][1], (Json{{"id", "s-bo"}, {"label", "Bo Lund"}}));
  EXPECT_EQ(detail["tags"], Json::array({"Finance"}));
  EXPECT_EQ(detail["chapters"], Json::parse(R"([{"timestamp":"00:00:00","title":"Budget"}])"));
}

TEST_F(SampleAppTest, SummaryIsStoredOrNotGenerated) {
  EXPECT_EQ(call("get-summary", {{"meeting_id", "m-1"}}),
            (Json{{"meetingId", "m-1"},
                  {"status", "generated"},
                  {"summary", "## Budget\nTravel is cut."}}));
  // A null stored summary gives status not_generated and a null summary, not an empty string.
  EXPECT_EQ(call("get-summary", {{"meeting_id", "m-2"}}),
            (Json{{"meetingId", "m-2"}, {"status", "not_generated"}, {"summary", nullptr}}));
}

TEST_F(SampleAppTest, ActionPointsAreOrderedSuggestedOpenDoneThenByCreation) {
  const Json listed = call("list-action-points", {{"meeting_id", "m-1"}});
  std::vector<std::string> ids;
  for (const Json& point : listed["actionPoints"]) {
    ids.push_back(point["id"]);
  }
  // Status outranks creation time: ap-3 was created first but is listed after the suggested ap-2,
  // and the done ap-7 comes last.
  EXPECT_EQ(ids, (std::vector<std::string>{"ap-2", "ap-3", "ap-7"}));
  // The assignee speaker id is resolved to its label; a null assigneeSpeakerId gives a null
  // assignee.
  EXPECT_EQ(listed["actionPoints"][1]["assignee"],
            (Json{{"speakerId", "s-ann"}, {"label", "Ann Ito"}}));
  EXPECT_EQ(listed["actionPoints"][0]["assignee"], nullptr);
}

TEST_F(SampleAppTest, OpenMeetingIsTheOneTheLibraryNames) {
  const Json open = call("get-open-meeting", Json::object());
  EXPECT_EQ(open["appRunning"], true);
  EXPECT_EQ(open["meeting"]["id"], "m-3");
  // The second m-3 segment at 00:01:30 lies past the recorded 00:01:00, so it is not counted.
  EXPECT_EQ(open["meeting"]["segmentCount"], 1);  // the rest is still to be said
}

TEST(SampleAppOpenMeeting, NoneOpenGivesNullMeeting) {
  std::string text = fixture_library;
  const std::string named = R"("openMeetingId": "m-3")";
  // find must succeed here, because replace throws when given npos.
  text.replace(text.find(named), named.size(), R"("openMeetingId": null)");
  sample_app::SampleApp app(*sample_app::parse_library(text, at("2026-12-01T12:00:00.000Z")));
  EXPECT_EQ(Json::parse(app.answer(R"({"kind":"mcpTool","name":"get-open-meeting","args":{}})")),
            Json::parse(R"({"kind":"structured","value":{"appRunning":true,"meeting":null}})"));
}

}  // namespace
}  // namespace sample_app_test
