#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "bin/veltu_sample_app/library.hpp"

namespace sample_app {

// "HH:MM:SS" with two digits each, minutes and seconds below 60.
std::optional<Offset> parse_offset(std::string_view text);
std::string format_offset(Offset offset);

// ISO 8601 in the forms people and the app write: a date ("2026-11-03"), or a date and time
// with optional seconds, milliseconds and zone ("2026-11-03T09:30:00.000Z",
// "2026-11-03T10:30+01:00"); no zone means UTC.
std::optional<TimePoint> parse_iso_time(std::string_view text);
// Always "YYYY-MM-DDTHH:MM:SS.mmmZ".
std::string format_iso_time(TimePoint time);

}  // namespace sample_app
