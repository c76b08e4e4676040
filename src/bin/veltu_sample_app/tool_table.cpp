/*
 * Holds the fixed table of tool names, read-only flags and handlers, and answers lookups by exact
 * name or as the whole list; no_meeting is the shared wording for an unknown meeting id.
 */
#include <algorithm>
#include <array>

#include "bin/veltu_sample_app/tools.hpp"

namespace sample_app {
namespace {

constexpr std::array<ToolEntry, 15> tools{{
    {"search-transcripts", true, search_transcripts},
    {"list-meetings", true, list_meetings},
    {"get-meeting", true, get_meeting},
    {"get-transcript", true, get_transcript},
    {"get-summary", true, get_summary},
    {"list-action-points", true, list_action_points},
    {"get-open-meeting", true, get_open_meeting},
    {"create-action-point", false, create_action_point},
    {"update-action-point", false, update_action_point},
    {"delete-action-point", false, delete_action_point},
    {"update-summary", false, update_summary},
    {"update-meeting-title", false, update_meeting_title},
    {"add-meeting-tag", false, add_meeting_tag},
    {"remove-meeting-tag", false, remove_meeting_tag},
    {"update-chapters", false, update_chapters},
}};

}  // namespace

// A linear scan in which names compare case-sensitively, so "List-Meetings" finds nothing. The
// pointer refers into the static array and stays valid for the program's life.
const ToolEntry* find_tool(std::string_view name) {
  auto it = std::find_if(tools.begin(), tools.end(),
                         [&](const ToolEntry& entry) { return entry.name == name; });
  return it == tools.end() ? nullptr : &*it;
}

std::span<const ToolEntry> all_tools() {
  return tools;
}

std::string no_meeting(const std::string& id) {
  return "No meeting with id \"" + id + "\".";
}

}  // namespace sample_app
