#pragma once

#include <nlohmann/json.hpp>
#include <span>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "bin/veltu_sample_app/app_state.hpp"
#include "bin/veltu_sample_app/request_args.hpp"

namespace sample_app {

// A tool's value, or one sentence for the assistant (a text reply flagged as an error).
using ToolAnswer = tl::expected<Json, std::string>;

// `library_mode` is set for readTool requests, which read long transcripts in parts.
using ToolHandler = ToolAnswer (*)(AppState& state, const Args& args, bool library_mode);

struct ToolEntry {
  std::string_view name;
  bool read_only;
  ToolHandler handler;
};

// The tools the app answers, by name; nullptr for any other name.
const ToolEntry* find_tool(std::string_view name);
std::span<const ToolEntry> all_tools();

ToolAnswer search_transcripts(AppState& state, const Args& args, bool library_mode);
ToolAnswer list_meetings(AppState& state, const Args& args, bool library_mode);
ToolAnswer get_meeting(AppState& state, const Args& args, bool library_mode);
ToolAnswer get_transcript(AppState& state, const Args& args, bool library_mode);
ToolAnswer get_summary(AppState& state, const Args& args, bool library_mode);
ToolAnswer list_action_points(AppState& state, const Args& args, bool library_mode);
ToolAnswer get_open_meeting(AppState& state, const Args& args, bool library_mode);

ToolAnswer create_action_point(AppState& state, const Args& args, bool library_mode);
ToolAnswer update_action_point(AppState& state, const Args& args, bool library_mode);
ToolAnswer delete_action_point(AppState& state, const Args& args, bool library_mode);
ToolAnswer update_summary(AppState& state, const Args& args, bool library_mode);
ToolAnswer update_meeting_title(AppState& state, const Args& args, bool library_mode);
ToolAnswer add_meeting_tag(AppState& state, const Args& args, bool library_mode);
ToolAnswer remove_meeting_tag(AppState& state, const Args& args, bool library_mode);
ToolAnswer update_chapters(AppState& state, const Args& args, bool library_mode);

}  // namespace sample_app
