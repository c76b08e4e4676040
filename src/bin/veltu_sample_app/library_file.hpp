#pragma once

#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "bin/veltu_sample_app/library.hpp"

namespace sample_app {

// Reads a library from the text of its file. A text that is not JSON, or JSON that does not
// fit, gives one message naming the place, such as "meetings[2].segments[0].speaker: no
// speaker \"spk-x\" in this meeting". A recording meeting is taken to have started
// `recordedSoFar` before `now`, so that the rest of its segments arrive while the app runs.
tl::expected<Library, std::string> parse_library(std::string_view text, TimePoint now);

// The same for a file; the message starts with the file's path.
tl::expected<Library, std::string> load_library(const std::string& path, TimePoint now);

}  // namespace sample_app
