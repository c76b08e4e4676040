#include "bin/veltu_sample_app/prompts_and_resources.hpp"

#include "bin/veltu_sample_app/meeting_views.hpp"
#include "bin/veltu_sample_app/time_text.hpp"

namespace sample_app {
namespace {

constexpr std::string_view scheme = "meeting://";
constexpr std::string_view no_summary_yet =
    "No summary has been generated for this meeting yet. Generate one in the desktop app.";

Json failed(std::string message) {
  return Json{{"kind", "failed"}, {"message", std::move(message)}};
}

std::string speaker_list(const Meeting& meeting) {
  std::string list;
  for (const Speaker& speaker : meeting.speakers) {
    // The separator goes only between labels, so speakers "Ana" and "Ben" give "Ana, Ben" and a
    // meeting with no speakers gives an empty string.
    list += (list.empty() ? "" : ", ") + speaker.label;
  }
  return list;
}

std::string full_transcript(const Meeting& meeting, TimePoint now) {
  // The last argument is the flag get_transcript fills from include_timestamps, so prompts and
  // resources always carry timestamps.
  return render_transcript(meeting, saved_segments(meeting, now), TranscriptFormat::markdown, true);
}

std::string meeting_heading(const Meeting& meeting) {
  // The first 10 characters of format_iso_time's output are the UTC date, giving for example
  // "\"Standup\" (2026-11-03; speakers: Ana, Ben)".
  return "\"" + meeting.title + "\" (" + format_iso_time(meeting.started_at).substr(0, 10) +
         "; speakers: " + speaker_list(meeting) + ")";
}

std::string summarize_prompt(const Meeting& meeting, TimePoint now) {
  return "Write meeting notes for " + meeting_heading(meeting) +
         ". Use these sections: Overview, Topics, Key discussion points, Decisions, Action "
         "items. Base every point on the transcript below and name who said what where it "
         "matters.\n\nTranscript:\n\n" +
         full_transcript(meeting, now);
}

std::string action_items_prompt(const Meeting& meeting, TimePoint now) {
  std::string known;
  // Each stored point becomes a line such as "- Send the draft (open)"; with none the prompt says
  // "(none)".
  for (const ActionPoint& point : meeting.action_points) {
    known += "- " + point.description + " (" + point.status + ")\n";
  }
  return "Find the action items, commitments and follow-ups in " + meeting_heading(meeting) +
         ". For each, give the task in the imperative voice, its owner (one of the speakers, "
         "or \"unassigned\") and any deadline that was mentioned.\n\nAction points already "
         "stored:\n" +
         (known.empty() ? "(none)\n" : known) + "\nTranscript:\n\n" + full_transcript(meeting, now);
}

}  // namespace

Json prompt_reply(const AppState& state, const std::string& name, const Args& args) {
  const std::string id = args.text("meeting_id");
  // args.text throws BadRequest when meeting_id is absent or not a string, so that error comes
  // before an unknown prompt name is reported.
  const Meeting* meeting = state.library.find(id);
  if (name != "summarize-meeting" && name != "find-action-items") {
    return failed("No prompt named \"" + name + "\".");
  }
  if (!meeting) {
    return failed(no_meeting(id));
  }
  return Json{{"kind", "prompt"},
              {"text", name == "summarize-meeting" ? summarize_prompt(*meeting, state.now)
                                                   : action_items_prompt(*meeting, state.now)}};
}

Json resource_list_reply(const AppState& state) {
  Json entries = Json::array();
  for (const Meeting& meeting : state.library.meetings) {
    const std::string uri = std::string(scheme) + meeting.id;
    entries.push_back({{"uri", uri},
                       {"name", meeting.title},
                       {"description", "Metadata of \"" + meeting.title + "\""}});
    entries.push_back({{"uri", uri + "/transcript"},
                       {"name", meeting.title + " (transcript)"},
                       {"description", "Transcript of \"" + meeting.title + "\" as markdown"}});
    entries.push_back({{"uri", uri + "/summary"},
                       {"name", meeting.title + " (summary)"},
                       {"description", "Stored summary of \"" + meeting.title + "\""}});
  }
  return Json{{"kind", "resourceList"}, {"entries", std::move(entries)}};
}

Json resource_read_reply(const AppState& state, const std::string& uri) {
  Json not_found = {{"kind", "notFound"}, {"message", "No resource " + uri + "."}};
  if (!uri.starts_with(scheme)) {
    return not_found;
  }
  const std::string rest = uri.substr(scheme.size());
  const auto slash = rest.find('/');
  const Meeting* meeting = state.library.find(rest.substr(0, slash));
  if (!meeting) {
    return not_found;
  }
  const std::string part = slash == std::string::npos ? "" : rest.substr(slash);
  std::string text;
  if (part.empty()) {
    text = meeting_detail(*meeting, state.now).dump(2);
  } else if (part == "/transcript") {
    text = "# " + meeting->title + "\n\n" + full_transcript(*meeting, state.now);
  } else if (part == "/summary") {
    // A meeting with no summary still reads successfully, with a fixed sentence as its text.
    text = meeting->summary.value_or(std::string(no_summary_yet));
  } else {
    return not_found;
  }
  return Json{{"kind", "resource"}, {"uri", uri}, {"text", std::move(text)}};
}

}  // namespace sample_app
