/*
 * Handles an import request in the sample app and later completes it. import_reply checks, in this
 * order, that imports are on, that models are ready and that no import is running. It then
 * requires the file to be an absolute path to a regular file with a known media extension. Each
 * failure is answered with a rejection reason, and an admitted file becomes a new processing
 * meeting. finish_imports ends each meeting whose processing end is at or before state.now.
 */
#include "bin/veltu_sample_app/import_request.hpp"

#include <algorithm>
#include <array>
#include <filesystem>
#include <system_error>

#include "bin/veltu_sample_app/meeting_views.hpp"

namespace sample_app {
namespace {

// Compared after lowercasing, so ".MP3" matches. A name with no extension gives an empty string,
// which is refused.
constexpr std::array<std::string_view, 14> media_extensions{
    ".aac", ".aiff", ".caf", ".flac", ".m4a", ".mp3",  ".ogg",
    ".wav", ".m4v",  ".mkv", ".mov",  ".mp4", ".webm", ".opus"};

Json rejected(const char* reason, std::optional<std::string> message = std::nullopt) {
  Json rejection = {{"reason", reason}};
  if (message) {
    rejection["message"] = std::move(*message);
  }
  return Json{{"rejection", std::move(rejection)}};
}

// One import at a time: any meeting still processing makes the next import busy.
bool importing(const AppState& state) {
  return std::any_of(state.library.meetings.begin(), state.library.meetings.end(),
                     [](const Meeting& m) { return m.processing_until.has_value(); });
}

std::optional<std::string> file_problem(const std::string& file_path) {
  namespace fs = std::filesystem;
  if (!file_path.starts_with('/')) {
    return "file_path must be absolute: " + file_path;
  }
  std::error_code error;
  const fs::file_status status = fs::status(file_path, error);
  // A status error, such as a denied permission, is reported as not found too.
  if (error || !fs::exists(status)) {
    return "File not found: " + file_path;
  }
  if (!fs::is_regular_file(status)) {
    return "Not a file: " + file_path;
  }
  const std::string extension = lower_ascii(fs::path(file_path).extension().string());
  if (std::find(media_extensions.begin(), media_extensions.end(), extension) ==
      media_extensions.end()) {
    return "Unsupported file type: " + file_path +
           ". Import an audio or video file such as .m4a, .mp3, .wav, .mp4 or .mov.";
  }
  return std::nullopt;
}

}  // namespace

Json import_reply(AppState& state, const std::string& file_path,
                  const std::optional<std::string>& title) {
  if (!state.library.app.imports_available) {
    return rejected("unavailable", "Importing files is turned off in this library.");
  }
  if (!state.library.app.models_ready) {
    return rejected("modelsNotReady");
  }
  if (importing(state)) {
    return rejected("busy");
  }
  if (auto problem = file_problem(file_path)) {
    return rejected("badFile", std::move(problem));
  }
  Meeting meeting;
  // Ids count up from next_meeting: with it at 1, the first import gets "m-1" and the counter
  // moves to 2.
  meeting.id = "m-" + std::to_string(state.next_meeting++);
  const std::string given = trimmed(title.value_or(""));
  // A title that is empty after trimming falls back to the file name without its extension:
  // "/a/Team call.m4a" gives "Team call".
  meeting.title = given.empty() ? std::filesystem::path(file_path).stem().string() : given;
  meeting.state = "processing";
  meeting.started_at = state.now;
  // With import_takes at its default of 20 seconds, the meeting stays processing until now plus 20
  // s.
  meeting.processing_until = state.now + state.import_takes;
  state.library.meetings.push_back(std::move(meeting));
  return Json{{"meetingId", state.library.meetings.back().id}};
}

void finish_imports(AppState& state) {
  for (Meeting& meeting : state.library.meetings) {
    // The boundary counts as finished, since an end equal to now closes the meeting. ended_at
    // records the planned end, not the time of this call.
    if (meeting.processing_until && *meeting.processing_until <= state.now) {
      meeting.state = "ended";
      meeting.ended_at = meeting.processing_until;
      meeting.processing_until.reset();
    }
  }
}

}  // namespace sample_app
