/*
 * Builds the JSON views and the text of meetings that the sample app returns, and the small text
 * helpers used to search them. Every view that depends on time takes `now`. For a recording
 * meeting, saved_segments keeps only the segments whose start plus offset has passed, so
 * transcripts and counts grow while the app runs. meeting_detail extends meeting_row with counts
 * and lists, and render_transcript prints whichever segment list it is given.
 */
#include "bin/veltu_sample_app/meeting_views.hpp"

#include <algorithm>

#include "bin/veltu_sample_app/time_text.hpp"

namespace sample_app {
namespace {

Json optional_time(const std::optional<TimePoint>& time) {
  return time ? Json(format_iso_time(*time)) : Json(nullptr);
}

// Ended meetings measure from start to end. Recording meetings measure up to `now`. A processing
// meeting has neither and gives null.
Json duration_seconds(const Meeting& meeting, TimePoint now) {
  if (meeting.ended_at) {
    return std::chrono::duration_cast<std::chrono::seconds>(*meeting.ended_at - meeting.started_at)
        .count();
  }
  if (meeting.state == "recording") {
    return std::chrono::duration_cast<std::chrono::seconds>(now - meeting.started_at).count();
  }
  return nullptr;
}

// Every byte at or above 0x80 counts as a letter, so multi-byte UTF-8 characters stay whole inside
// a word.
bool is_word_byte(char c) {
  const auto byte = static_cast<unsigned char>(c);
  return byte >= 0x80 || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string speaker_label(const Meeting& meeting, const Segment& segment) {
  const Speaker* speaker = meeting.speaker(segment.speaker_id);
  return speaker ? speaker->label : segment.speaker_id;
}

}  // namespace

TimePoint saved_at(const Meeting& meeting, const Segment& segment) {
  return meeting.started_at + segment.at;
}

std::vector<const Segment*> saved_segments(const Meeting& meeting, TimePoint now) {
  std::vector<const Segment*> saved;
  for (const Segment& segment : meeting.segments) {
    // For example, with a recording meeting that started 300 s before `now`, a segment at 00:06:00
    // is left out until another 60 s have passed.
    if (meeting.state != "recording" || saved_at(meeting, segment) <= now) {
      saved.push_back(&segment);
    }
  }
  return saved;
}

Json meeting_row(const Meeting& meeting, TimePoint now) {
  return Json{{"id", meeting.id},
              {"title", meeting.title},
              {"state", meeting.state},
              {"startedAt", format_iso_time(meeting.started_at)},
              {"endedAt", optional_time(meeting.ended_at)},
              {"durationSeconds", duration_seconds(meeting, now)},
              {"tags", meeting.tags}};
}

Json meeting_detail(const Meeting& meeting, TimePoint now) {
  const auto segments = saved_segments(meeting, now);
  // Word counts cover only the saved segments, so a live meeting's count rises along with its
  // segmentCount.
  std::size_t word_count = 0;
  for (const Segment* segment : segments) {
    word_count += words_of(segment->text).size();
  }
  Json speakers = Json::array();
  for (const Speaker& speaker : meeting.speakers) {
    speakers.push_back({{"id", speaker.id}, {"label", speaker.label}});
  }
  Json chapters = Json::array();
  for (const Chapter& chapter : meeting.chapters) {
    chapters.push_back(chapter_json(chapter));
  }
  // Starting from the row keeps the list and detail views consistent on the fields they share.
  Json detail = meeting_row(meeting, now);
  detail["segmentCount"] = segments.size();
  detail["speakerCount"] = meeting.speakers.size();
  detail["wordCount"] = word_count;
  detail["speakers"] = std::move(speakers);
  detail["chapters"] = std::move(chapters);
  detail["hasSummary"] = meeting.summary.has_value();
  detail["actionPointCount"] = meeting.action_points.size();
  return detail;
}

Json action_point_json(const Meeting& meeting, const ActionPoint& point) {
  Json assignee = nullptr;
  if (point.assignee_speaker_id) {
    const Speaker* speaker = meeting.speaker(*point.assignee_speaker_id);
    assignee = {{"speakerId", *point.assignee_speaker_id},
                {"label", speaker ? Json(speaker->label) : Json(nullptr)}};
  }
  return Json{{"id", point.id},
              {"meetingId", meeting.id},
              {"description", point.description},
              {"status", point.status},
              {"assignee", std::move(assignee)},
              {"createdAt", format_iso_time(point.created_at)}};
}

Json chapter_json(const Chapter& chapter) {
  return Json{{"timestamp", chapter.timestamp}, {"title", chapter.title}};
}

std::string render_transcript(const Meeting& meeting, const std::vector<const Segment*>& segments,
                              TranscriptFormat format, bool timestamps) {
  std::string text;
  for (const Segment* segment : segments) {
    // The line feed added before each later segment, together with the one ending the previous
    // line, leaves a blank line between markdown entries.
    if (format == TranscriptFormat::markdown && !text.empty()) {
      text += '\n';
    }
    const std::string stamp =
        timestamps ? std::string("[").append(format_offset(segment->at)).append("] ") : "";
    const std::string speaker = speaker_label(meeting, *segment);
    if (format == TranscriptFormat::markdown) {
      text.append("**").append(stamp).append(speaker).append(":** ");
    } else {
      text.append(stamp).append(speaker).append(": ");
    }
    text.append(segment->text).append("\n");
  }
  return text;
}

// For example, "Hi, WÖRLD!" gives "hi" and "wÖrld": only ASCII capitals are lowered, and
// punctuation splits the words.
std::vector<std::string> words_of(std::string_view text) {
  std::vector<std::string> words;
  std::string word;
  for (char c : text) {
    if (is_word_byte(c)) {
      word += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    } else if (!word.empty()) {
      words.push_back(std::move(word));
      word.clear();
    }
  }
  if (!word.empty()) {
    words.push_back(std::move(word));
  }
  return words;
}

std::string lower_ascii(std::string_view text) {
  std::string lower(text);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return lower;
}

std::string trimmed(std::string_view text) {
  constexpr std::string_view blanks = " \t\r\n\v\f";
  const auto first = text.find_first_not_of(blanks);
  // Text made only of blanks, or empty text, gives an empty string.
  if (first == std::string_view::npos) {
    return {};
  }
  const auto last = text.find_last_not_of(blanks);
  return std::string(text.substr(first, last - first + 1));
}

}  // namespace sample_app
