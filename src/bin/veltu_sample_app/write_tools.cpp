/*
 * Handlers for the writing tools, each changing the in-memory library held by AppState and
 * answering with the changed item as JSON or one error sentence. Each reads its arguments, finds
 * the meeting or action point, checks the values and only then changes anything, so a refused call
 * leaves the library as it was. Action points are found by id across all meetings, and tags match
 * case-insensitively and reuse a spelling the library already has. Every handler here ignores the
 * library_mode flag.
 */
#include <algorithm>

#include "bin/veltu_sample_app/meeting_views.hpp"
#include "bin/veltu_sample_app/time_text.hpp"
#include "bin/veltu_sample_app/tools.hpp"

namespace sample_app {
namespace {

// The meeting that owns a found action point, and the point's position in that meeting's list; the
// iterator is invalid after any insertion into or erase from that list.
struct FoundPoint {
  Meeting* meeting;
  std::vector<ActionPoint>::iterator point;
};

// Meetings are searched in library order and each one's points from the front, so if two points
// ever shared an id, the one in the earliest meeting would win.
std::optional<FoundPoint> find_action_point(AppState& state, const std::string& id) {
  for (Meeting& meeting : state.library.meetings) {
    auto it = std::find_if(meeting.action_points.begin(), meeting.action_points.end(),
                           [&](const ActionPoint& p) { return p.id == id; });
    if (it != meeting.action_points.end()) {
      return FoundPoint{&meeting, it};
    }
  }
  return std::nullopt;
}

std::string no_action_point(const std::string& id) {
  return "No action point with id \"" + id + "\".";
}

// Returns nullopt when no speaker is given or the meeting knows the id. Otherwise the sentence
// lists each speaker as "id (label)", e.g. "No speaker "s9" in meeting m1; its speakers are s1
// (Host), s2 (Guest).", and the list is empty if the meeting has no speakers.
std::optional<std::string> unknown_speaker(const Meeting& meeting,
                                           const std::optional<std::string>& speaker_id) {
  if (!speaker_id || meeting.speaker(*speaker_id)) {
    return std::nullopt;
  }
  std::string known;
  for (const Speaker& speaker : meeting.speakers) {
    known += (known.empty() ? "" : ", ") + speaker.id + " (" + speaker.label + ")";
  }
  return "No speaker \"" + *speaker_id + "\" in meeting " + meeting.id + "; its speakers are " +
         known + ".";
}

// Both sides go through lower_ascii, so "Q3" and "q3" count as one tag.
bool same_tag(const std::string& a, const std::string& b) {
  return lower_ascii(a) == lower_ascii(b);
}

// The spelling the library already uses for a tag, case aside; nullopt for a new tag.
std::optional<std::string> known_tag(const Library& library, const std::string& name) {
  // Meetings are searched in library order, so if the library already holds two spellings, the
  // first one found is used.
  for (const Meeting& meeting : library.meetings) {
    for (const std::string& tag : meeting.tags) {
      if (same_tag(tag, name)) {
        return tag;
      }
    }
  }
  return std::nullopt;
}

}  // namespace

// The checks run in the order meeting, description, assignee, so only the first failure is
// reported. The counter advances only on success, giving ids such as "ap-7" and then "ap-8".
ToolAnswer create_action_point(AppState& state, const Args& args, bool) {
  const std::string meeting_id = args.text("meeting_id");
  const std::string description = trimmed(args.text("description"));
  const auto assignee = args.optional_text("assignee_speaker_id");
  Meeting* meeting = state.meeting(meeting_id);
  if (!meeting) {
    return tl::unexpected(no_meeting(meeting_id));
  }
  if (description.empty()) {
    return tl::unexpected(std::string("description must not be empty."));
  }
  if (auto problem = unknown_speaker(*meeting, assignee)) {
    return tl::unexpected(*problem);
  }
  // Added by hand, so already accepted: "open" rather than "suggested".
  meeting->action_points.push_back(ActionPoint{"ap-" + std::to_string(state.next_action_point++),
                                               description, "open", assignee, state.now});
  return action_point_json(*meeting, meeting->action_points.back());
}

// Every check comes before any change, so a bad status also leaves the description unchanged. When
// clear_assignee is set, assignee_speaker_id is neither checked nor used.
ToolAnswer update_action_point(AppState& state, const Args& args, bool) {
  const std::string id = args.text("id");
  const auto description = args.optional_text("description");
  const auto status = args.optional_text("status");
  const auto assignee = args.optional_text("assignee_speaker_id");
  const bool clear_assignee = args.optional_flag("clear_assignee").value_or(false);
  auto found = find_action_point(state, id);
  if (!found) {
    return tl::unexpected(no_action_point(id));
  }
  if (description && trimmed(*description).empty()) {
    return tl::unexpected(std::string("description must not be empty."));
  }
  // Only these three states are accepted, compared exactly, so "Done" is refused.
  if (status && *status != "suggested" && *status != "open" && *status != "done") {
    return tl::unexpected("status must be \"suggested\", \"open\" or \"done\", not \"" + *status +
                          "\".");
  }
  if (!clear_assignee) {
    if (auto problem = unknown_speaker(*found->meeting, assignee)) {
      return tl::unexpected(*problem);
    }
  }
  ActionPoint& point = *found->point;
  if (description) {
    // The description is stored trimmed, the same way create_action_point stores it.
    point.description = trimmed(*description);
  }
  if (status) {
    point.status = *status;
  }
  if (clear_assignee) {
    point.assignee_speaker_id.reset();
  } else if (assignee) {
    point.assignee_speaker_id = assignee;
  }
  return action_point_json(*found->meeting, point);
}

ToolAnswer delete_action_point(AppState& state, const Args& args, bool) {
  const std::string id = args.text("id");
  auto found = find_action_point(state, id);
  if (!found) {
    return tl::unexpected(no_action_point(id));
  }
  // The erase goes through the found iterator and removes exactly that point; the reply echoes the
  // id because the point itself is gone.
  found->meeting->action_points.erase(found->point);
  return Json{{"id", id}, {"deleted", true}};
}

ToolAnswer update_summary(AppState& state, const Args& args, bool) {
  const std::string id = args.text("meeting_id");
  std::string content = args.text("content");
  Meeting* meeting = state.meeting(id);
  if (!meeting) {
    return tl::unexpected(no_meeting(id));
  }
  // Only an existing summary can be replaced. The new content is stored untrimmed and is not
  // checked for emptiness.
  if (!meeting->summary) {
    return tl::unexpected("Meeting " + id +
                          " has no notes summary yet. Generate one in the desktop app first.");
  }
  meeting->summary = std::move(content);
  return Json{{"meetingId", id}, {"summary", *meeting->summary}};
}

ToolAnswer update_meeting_title(AppState& state, const Args& args, bool) {
  const std::string id = args.text("meeting_id");
  const std::string title = trimmed(args.text("title"));
  Meeting* meeting = state.meeting(id);
  if (!meeting) {
    return tl::unexpected(no_meeting(id));
  }
  if (title.empty()) {
    return tl::unexpected(std::string("title must not be empty."));
  }
  meeting->title = title;
  return Json{{"meetingId", id}, {"title", title}};
}

ToolAnswer add_meeting_tag(AppState& state, const Args& args, bool) {
  const std::string id = args.text("meeting_id");
  const std::string name = trimmed(args.text("tag_name"));
  Meeting* meeting = state.meeting(id);
  if (!meeting) {
    return tl::unexpected(no_meeting(id));
  }
  if (name.empty()) {
    return tl::unexpected(std::string("tag_name must not be empty."));
  }
  // An existing spelling is reused: adding "q3" while another meeting has "Q3" stores "Q3". If the
  // meeting already has the tag in any case, nothing is added, but the call still answers with the
  // tag.
  const std::string tag = known_tag(state.library, name).value_or(name);
  if (std::none_of(meeting->tags.begin(), meeting->tags.end(),
                   [&](const std::string& t) { return same_tag(t, tag); })) {
    meeting->tags.push_back(tag);
  }
  return Json{{"meetingId", id}, {"tag", tag}, {"tags", meeting->tags}};
}

ToolAnswer remove_meeting_tag(AppState& state, const Args& args, bool) {
  const std::string id = args.text("meeting_id");
  const std::string name = trimmed(args.text("tag_name"));
  Meeting* meeting = state.meeting(id);
  if (!meeting) {
    return tl::unexpected(no_meeting(id));
  }
  auto it = std::find_if(meeting->tags.begin(), meeting->tags.end(),
                         [&](const std::string& t) { return same_tag(t, name); });
  // The reply names the tag as the meeting spelled it when found, and as given otherwise; removing
  // an absent tag is not an error and returns the unchanged list.
  std::string targeted = it == meeting->tags.end() ? name : *it;
  if (it != meeting->tags.end()) {
    meeting->tags.erase(it);
  }
  return Json{{"meetingId", id}, {"tag", std::move(targeted)}, {"tags", meeting->tags}};
}

// Entries whose timestamp parse_offset rejects, or whose title is blank, are dropped silently
// rather than refused. The rest are sorted by offset, stably so that equal offsets keep their
// given order, and replace all of the meeting's chapters. The first chapter's timestamp is then
// forced to "00:00:00": given Intro at "00:05:00" and Agenda at "00:01:00", the result is Agenda
// at 00:00:00, then Intro at 00:05:00.
ToolAnswer update_chapters(AppState& state, const Args& args, bool) {
  const std::string id = args.text("meeting_id");
  const Json& given = args.array("chapters");
  std::vector<std::pair<Offset, Chapter>> kept;
  for (std::size_t i = 0; i < given.size(); ++i) {
    const Args chapter(given[i], "args.chapters[" + std::to_string(i) + "].");
    const std::string timestamp = chapter.text("timestamp");
    const std::string title = trimmed(chapter.text("title"));
    const auto offset = parse_offset(timestamp);
    if (offset && !title.empty()) {
      kept.emplace_back(*offset, Chapter{timestamp, title});
    }
  }
  Meeting* meeting = state.meeting(id);
  if (!meeting) {
    return tl::unexpected(no_meeting(id));
  }
  std::stable_sort(kept.begin(), kept.end(),
                   [](const auto& a, const auto& b) { return a.first < b.first; });
  meeting->chapters.clear();
  for (auto& [offset, chapter] : kept) {
    meeting->chapters.push_back(std::move(chapter));
  }
  if (!meeting->chapters.empty()) {
    meeting->chapters.front().timestamp = "00:00:00";
  }
  Json chapters = Json::array();
  for (const Chapter& chapter : meeting->chapters) {
    chapters.push_back(chapter_json(chapter));
  }
  return Json{{"meetingId", id}, {"chapters", std::move(chapters)}};
}

}  // namespace sample_app
