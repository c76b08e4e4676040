#pragma once

#include <string>
#include <string_view>

namespace transcripts {

// How the recorded server runs: against the stand-in app, with `--read-only` against it, or with
// no app listening.
enum class Mode { normal, read_only, app_down };

// The mode as it appears in a transcript's file name.
std::string_view mode_name(Mode mode);

// Plays the client lines of `input` to the built server one at a time: a request is answered
// before the next line goes, and a line that is not a request is followed by nothing until the
// next request's answer shows what it caused. Lines starting with '#' and blank lines are copied
// as they stand. Input ends after the last line; the transcript ends with the exit status.
// Temporary directories are shown as $APP_DIR and $HOME, so that the text is the same on every
// run and machine. A request left unanswered fails the calling test.
std::string record_transcript(std::string_view input_name, std::string_view input, Mode mode);

}  // namespace transcripts
