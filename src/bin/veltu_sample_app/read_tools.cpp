/*
 * Implements the tool handlers that read the meeting library: each takes parsed Args and returns a
 * JSON value or an error message as a ToolAnswer. Small parsers turn the optional arguments
 * (limit, source, since and before, format) into typed values, or into a message naming the bad
 * value, and the handlers check these before they search. search_transcripts scores saved segments
 * that hold every query word, and list_meetings filters meetings and orders them newest first.
 * get_transcript can cut its output into parts in library mode and hands back a watermark that the
 * next call passes as since.
 */
#include <algorithm>

#include "bin/veltu_sample_app/meeting_views.hpp"
#include "bin/veltu_sample_app/time_text.hpp"
#include "bin/veltu_sample_app/tools.hpp"

namespace sample_app {
namespace {

// Used when limit is absent or null; max_limit caps what a caller may ask for.
constexpr std::int64_t default_limit = 20;
constexpr std::int64_t max_limit = 100;

// The line that tells a library-mode reader a transcript goes on in another part.
constexpr std::string_view continues_line =
    "[continues: call again with since set to this reply's latestSegmentAt]\n";

tl::expected<std::size_t, std::string> limit_from(const Args& args) {
  const std::int64_t limit = args.optional_integer("limit").value_or(default_limit);
  // 0, negative numbers and anything above 100 are refused; the message writes the bounds out, so
  // it must change along with max_limit.
  if (limit < 1 || limit > max_limit) {
    return tl::unexpected("limit must be between 1 and 100, not " + std::to_string(limit) + ".");
  }
  return static_cast<std::size_t>(limit);
}

tl::expected<std::optional<Source>, std::string> source_from(const Args& args) {
  auto source = args.optional_text("source");
  // An absent source is a success holding nullopt, meaning no filter, which callers must tell
  // apart from an error.
  if (!source) {
    return std::nullopt;
  }
  if (*source == "microphone") {
    return Source::microphone;
  }
  if (*source == "system") {
    return Source::system;
  }
  return tl::unexpected("source must be \"microphone\" or \"system\", not \"" + *source + "\".");
}

tl::expected<std::optional<TimePoint>, std::string> time_from(const Args& args, const char* name) {
  auto text = args.optional_text(name);
  if (!text) {
    return std::nullopt;
  }
  // A bare date such as 2026-11-02 parses as midnight UTC of that day.
  if (auto time = parse_iso_time(*text)) {
    return *time;
  }
  return tl::unexpected(std::string(name) +
                        " must be an ISO 8601 date or time such as 2026-11-02 "
                        "or 2026-11-02T09:30:00.000Z, not \"" +
                        *text + "\".");
}

bool contains_all(const std::vector<std::string>& haystack, const std::vector<std::string>& words) {
  // Each word only needs to appear once; an empty words list makes this true, which list_meetings
  // relies on when no query is given.
  return std::all_of(words.begin(), words.end(), [&](const std::string& word) {
    return std::find(haystack.begin(), haystack.end(), word) != haystack.end();
  });
}

std::size_t occurrences(const std::vector<std::string>& haystack,
                        const std::vector<std::string>& words) {
  std::size_t count = 0;
  // Every occurrence counts, so a query "plan plan" against a segment holding "plan" twice counts
  // 4.
  for (const std::string& word : words) {
    count += static_cast<std::size_t>(std::count(haystack.begin(), haystack.end(), word));
  }
  return count;
}

// Holds an index, not a segment pointer; hit_json rebuilds the saved segment list to find the
// segment and its neighbours.
struct Hit {
  const Meeting* meeting;
  std::size_t index;  // among the meeting's saved segments
  double score;
};

// before and after come from the neighbouring saved segments and are null at either end of the
// meeting.
Json hit_json(const Hit& hit, const std::vector<const Segment*>& saved) {
  const Segment& segment = *saved[hit.index];
  const Speaker* speaker = hit.meeting->speaker(segment.speaker_id);
  return Json{{"meetingId", hit.meeting->id},
              {"meetingTitle", hit.meeting->title},
              {"timestamp", format_offset(segment.at)},
              {"speaker", speaker ? speaker->label : segment.speaker_id},
              {"source", segment.source == Source::system ? "system" : "microphone"},
              {"text", segment.text},
              {"context",
               {{"before", hit.index > 0 ? Json(saved[hit.index - 1]->text) : Json(nullptr)},
                {"after", hit.index + 1 < saved.size() ? Json(saved[hit.index + 1]->text)
                                                       : Json(nullptr)}}}};
}

tl::expected<TranscriptFormat, std::string> format_from(const Args& args) {
  const std::string format = args.optional_text("format").value_or("markdown");
  if (format == "markdown") {
    return TranscriptFormat::markdown;
  }
  if (format == "plain") {
    return TranscriptFormat::plain;
  }
  return tl::unexpected("format must be \"markdown\" or \"plain\", not \"" + format + "\".");
}

// How many of `segments` make a part of about `budget` words: at least one.
std::size_t part_length(const std::vector<const Segment*>& segments, std::size_t budget) {
  // With a budget of 10 and segments of 4, 5 and 3 words, the sum reaches 12 at the third, so 3 is
  // returned and the part runs past the budget by the last segment; a budget of 0 returns 1.
  std::size_t words = 0;
  for (std::size_t i = 0; i < segments.size(); ++i) {
    words += words_of(segments[i]->text).size();
    if (words >= budget) {
      return i + 1;
    }
  }
  return segments.size();
}

}  // namespace

// The unnamed bool is the library-mode flag, which searching ignores.
ToolAnswer search_transcripts(AppState& state, const Args& args, bool) {
  const std::vector<std::string> query = words_of(args.text("query"));
  const auto meeting_id = args.optional_text("meeting_id");
  const auto speaker_label = args.optional_text("speaker_label");
  auto source = source_from(args);
  auto limit = limit_from(args);
  // Errors are reported in this order: source, limit, empty query, unknown meeting.
  if (!source) {
    return tl::unexpected(source.error());
  }
  if (!limit) {
    return tl::unexpected(limit.error());
  }
  if (query.empty()) {
    return tl::unexpected(std::string("query must hold at least one word."));
  }
  // A meeting_id that is not in the library is an error, not an empty result list.
  if (meeting_id && !state.meeting(*meeting_id)) {
    return tl::unexpected(no_meeting(*meeting_id));
  }

  std::vector<Hit> hits;
  for (const Meeting& meeting : state.library.meetings) {
    if (meeting_id && meeting.id != *meeting_id) {
      continue;
    }
    const auto saved = saved_segments(meeting, state.now);
    for (std::size_t i = 0; i < saved.size(); ++i) {
      const Segment& segment = *saved[i];
      const Speaker* speaker = meeting.speaker(segment.speaker_id);
      // The speaker filter is a case-insensitive substring match on the label, and segments with
      // no matching Speaker are dropped whenever a label is given.
      if ((*source && segment.source != **source) ||
          (speaker_label &&
           (!speaker ||
            lower_ascii(speaker->label).find(lower_ascii(*speaker_label)) == std::string::npos))) {
        continue;
      }
      const auto words = words_of(segment.text);
      if (contains_all(words, query)) {
        // Matches per word: a short segment that is about the query ranks above a long one.
        hits.push_back(Hit{
            &meeting, i,
            static_cast<double>(occurrences(words, query)) / static_cast<double>(words.size())});
      }
    }
  }
  // Equal scores put the newer meeting first; stable_sort keeps segment order within a meeting.
  std::stable_sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) {
    if (a.score != b.score) {
      return a.score > b.score;
    }
    return a.meeting->started_at > b.meeting->started_at;
  });
  Json results = Json::array();
  // The limit applies after sorting, so the results are the best hits, not the first found.
  for (std::size_t i = 0; i < hits.size() && i < *limit; ++i) {
    results.push_back(hit_json(hits[i], saved_segments(*hits[i].meeting, state.now)));
  }
  // The query is echoed as given, not as its split words.
  return Json{{"query", args.text("query")}, {"results", std::move(results)}};
}

ToolAnswer list_meetings(AppState& state, const Args& args, bool) {
  // An absent query gives no words, so every meeting passes the word test.
  const std::vector<std::string> query = words_of(args.optional_text("query").value_or(""));
  auto since = time_from(args, "since");
  auto before = time_from(args, "before");
  const auto meeting_state = args.optional_text("state");
  auto limit = limit_from(args);
  // The first failure in the order since, before, limit is returned; a bad state is checked only
  // after these.
  for (const auto* failure : {since ? nullptr : &since.error(), before ? nullptr : &before.error(),
                              limit ? nullptr : &limit.error()}) {
    if (failure) {
      return tl::unexpected(*failure);
    }
  }
  if (meeting_state && *meeting_state != "recording" && *meeting_state != "processing" &&
      *meeting_state != "ended") {
    return tl::unexpected("state must be \"recording\", \"processing\" or \"ended\", not \"" +
                          *meeting_state + "\".");
  }

  std::vector<const Meeting*> found;
  for (const Meeting& meeting : state.library.meetings) {
    // Title, summary and speaker labels together are the words a query must all be found in.
    std::vector<std::string> searchable =
        words_of(meeting.title + " " + meeting.summary.value_or(""));
    for (const Speaker& speaker : meeting.speakers) {
      for (std::string& word : words_of(speaker.label)) {
        searchable.push_back(std::move(word));
      }
    }
    // since and before are both exclusive: a meeting that starts exactly at either bound is left
    // out.
    if (contains_all(searchable, query) && (!*since || meeting.started_at > **since) &&
        (!*before || meeting.started_at < **before) &&
        (!meeting_state || meeting.state == *meeting_state)) {
      found.push_back(&meeting);
    }
  }
  std::stable_sort(found.begin(), found.end(), [](const Meeting* a, const Meeting* b) {
    return a->started_at > b->started_at;
  });
  Json meetings = Json::array();
  for (std::size_t i = 0; i < found.size() && i < *limit; ++i) {
    meetings.push_back(meeting_row(*found[i], state.now));
  }
  // total counts every match before the limit, so a caller can tell that more exist than were
  // returned.
  return Json{{"meetings", std::move(meetings)}, {"total", found.size()}};
}

ToolAnswer get_meeting(AppState& state, const Args& args, bool) {
  const std::string id = args.text("meeting_id");
  const Meeting* meeting = state.meeting(id);
  if (!meeting) {
    return tl::unexpected(no_meeting(id));
  }
  return meeting_detail(*meeting, state.now);
}

ToolAnswer get_transcript(AppState& state, const Args& args, bool library_mode) {
  const std::string id = args.text("meeting_id");
  auto since = time_from(args, "since");
  auto source = source_from(args);
  auto format = format_from(args);
  const bool timestamps = args.optional_flag("include_timestamps").value_or(true);
  const Meeting* meeting = state.meeting(id);
  // The meeting is looked up before the argument errors are reported, so an unknown id outranks a
  // bad since, source or format.
  if (!meeting) {
    return tl::unexpected(no_meeting(id));
  }
  for (const auto* failure : {since ? nullptr : &since.error(), source ? nullptr : &source.error(),
                              format ? nullptr : &format.error()}) {
    if (failure) {
      return tl::unexpected(*failure);
    }
  }

  std::vector<const Segment*> fresh;
  for (const Segment* segment : saved_segments(*meeting, state.now)) {
    // since is compared with the time each segment was saved, not with its offset in the meeting,
    // and only later times pass.
    if ((!*since || saved_at(*meeting, *segment) > **since) &&
        (!*source || segment->source == **source)) {
      fresh.push_back(segment);
    }
  }
  bool continues = false;
  if (library_mode) {
    // Only the first part is kept, about state.part_words words; the rest is left for later calls.
    const std::size_t length = part_length(fresh, state.part_words);
    continues = length < fresh.size();
    fresh.resize(length);
  }
  std::string transcript = render_transcript(*meeting, fresh, *format, timestamps);
  if (continues) {
    transcript += continues_line;
  }
  // The watermark is the save time of the last returned segment; with none returned it echoes
  // since, and with no since it is null.
  Json watermark = nullptr;
  if (!fresh.empty()) {
    watermark = format_iso_time(saved_at(*meeting, *fresh.back()));
  } else if (*since) {
    watermark = format_iso_time(**since);
  }
  return Json{{"meetingId", meeting->id},
              {"state", meeting->state},
              {"transcript", std::move(transcript)},
              {"latestSegmentAt", std::move(watermark)}};
}

ToolAnswer get_summary(AppState& state, const Args& args, bool) {
  const std::string id = args.text("meeting_id");
  const Meeting* meeting = state.meeting(id);
  if (!meeting) {
    return tl::unexpected(no_meeting(id));
  }
  return Json{{"meetingId", meeting->id},
              {"status", meeting->summary ? "generated" : "not_generated"},
              {"summary", meeting->summary ? Json(*meeting->summary) : Json(nullptr)}};
}

ToolAnswer list_action_points(AppState& state, const Args& args, bool) {
  const std::string id = args.text("meeting_id");
  const Meeting* meeting = state.meeting(id);
  if (!meeting) {
    return tl::unexpected(no_meeting(id));
  }
  std::vector<const ActionPoint*> points;
  for (const ActionPoint& point : meeting->action_points) {
    points.push_back(&point);
  }
  const auto tier = [](const ActionPoint* point) {
    // "suggested" sorts first, "open" second and every other status last; within a tier the oldest
    // point comes first.
    return point->status == "suggested" ? 0 : point->status == "open" ? 1 : 2;
  };
  std::stable_sort(points.begin(), points.end(), [&](const ActionPoint* a, const ActionPoint* b) {
    return tier(a) != tier(b) ? tier(a) < tier(b) : a->created_at < b->created_at;
  });
  Json items = Json::array();
  for (const ActionPoint* point : points) {
    items.push_back(action_point_json(*meeting, *point));
  }
  return Json{{"meetingId", meeting->id}, {"actionPoints", std::move(items)}};
}

ToolAnswer get_open_meeting(AppState& state, const Args&, bool) {
  const auto& open = state.library.app.open_meeting_id;
  const Meeting* meeting = open ? state.meeting(*open) : nullptr;
  // appRunning is always true here; meeting is null when no meeting is open or the open id is not
  // in the library.
  return Json{{"appRunning", true},
              {"meeting", meeting ? meeting_detail(*meeting, state.now) : Json(nullptr)}};
}

}  // namespace sample_app
