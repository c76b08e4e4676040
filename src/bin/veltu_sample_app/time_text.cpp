/*
 * Parses and formats clock offsets and ISO 8601 times with small helpers that consume a
 * string_view from the front and return nullopt on any mismatch. parse_iso_time reads a date, then
 * an optional T time with seconds, milliseconds and a zone, and subtracts the zone so the result
 * is UTC; format_iso_time writes UTC back out to the millisecond.
 */
#include "bin/veltu_sample_app/time_text.hpp"

#include <cstdio>

namespace sample_app {
namespace {

using namespace std::chrono;

// Reads exactly `digits` decimal digits at the front of `text` and consumes them.
std::optional<int> take_number(std::string_view& text, std::size_t digits) {
  if (text.size() < digits) {
    return std::nullopt;
  }
  int value = 0;
  for (std::size_t i = 0; i < digits; ++i) {
    // Signs and spaces are rejected, and on failure the text is left unconsumed.
    if (text[i] < '0' || text[i] > '9') {
      return std::nullopt;
    }
    value = value * 10 + (text[i] - '0');
  }
  text.remove_prefix(digits);
  return value;
}

bool take(std::string_view& text, char expected) {
  if (text.empty() || text.front() != expected) {
    return false;
  }
  text.remove_prefix(1);
  return true;
}

// "HH:MM" as on a clock: hours to 23, minutes to 59.
std::optional<minutes> take_clock_time(std::string_view& text) {
  auto hh = take_number(text, 2);
  if (!hh || !take(text, ':')) {
    return std::nullopt;
  }
  auto mm = take_number(text, 2);
  if (!mm || *hh > 23 || *mm > 59) {
    return std::nullopt;
  }
  return hours{*hh} + minutes{*mm};
}

// "Z", "+HH:MM", "-HH:MM" or nothing; the zone's distance from UTC.
std::optional<minutes> take_zone(std::string_view& text) {
  // No zone at all counts as UTC, the same as "Z".
  if (text.empty() || take(text, 'Z')) {
    return minutes{0};
  }
  const char sign = text.front();
  if (sign != '+' && sign != '-') {
    return std::nullopt;
  }
  text.remove_prefix(1);
  const auto distance = take_clock_time(text);
  if (!distance) {
    return std::nullopt;
  }
  // "+01:00" gives 60 minutes and "-05:30" gives -330.
  return sign == '+' ? *distance : -*distance;
}

}  // namespace

std::optional<Offset> parse_offset(std::string_view text) {
  auto hh = take_number(text, 2);
  if (!hh || !take(text, ':')) {
    return std::nullopt;
  }
  auto mm = take_number(text, 2);
  if (!mm || !take(text, ':')) {
    return std::nullopt;
  }
  auto ss = take_number(text, 2);
  // Hours are not capped, so "99:59:59" parses, while any text left after the seconds fails.
  if (!ss || !text.empty() || *mm > 59 || *ss > 59) {
    return std::nullopt;
  }
  return hours{*hh} + minutes{*mm} + seconds{*ss};
}

std::string format_offset(Offset offset) {
  // Negative offsets print as 00:00:00; a count of 3725 prints 01:02:05.
  const auto total = offset.count() < 0 ? 0 : offset.count();
  char text[32];
  std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld", static_cast<long long>(total / 3600),
                static_cast<long long>(total / 60 % 60), static_cast<long long>(total % 60));
  return text;
}

std::optional<TimePoint> parse_iso_time(std::string_view text) {
  auto y = take_number(text, 4);
  if (!y || !take(text, '-')) {
    return std::nullopt;
  }
  auto mo = take_number(text, 2);
  if (!mo || !take(text, '-')) {
    return std::nullopt;
  }
  auto d = take_number(text, 2);
  if (!d) {
    return std::nullopt;
  }
  const year_month_day date{year{*y}, month{static_cast<unsigned>(*mo)},
                            day{static_cast<unsigned>(*d)}};
  // ok() rejects dates such as 2026-02-30 or month 13.
  if (!date.ok()) {
    return std::nullopt;
  }
  TimePoint time = time_point_cast<milliseconds>(sys_days{date});
  if (text.empty()) {
    return time;
  }
  // Only 'T' may separate date and time, so "2026-11-03 09:30" fails.
  const auto clock_time = take(text, 'T') ? take_clock_time(text) : std::nullopt;
  if (!clock_time) {
    return std::nullopt;
  }
  time += *clock_time;
  // Seconds are optional, and milliseconds may follow only seconds, as exactly three digits.
  if (take(text, ':')) {
    auto ss = take_number(text, 2);
    if (!ss || *ss > 59) {
      return std::nullopt;
    }
    time += seconds{*ss};
    if (take(text, '.')) {
      auto ms = take_number(text, 3);
      if (!ms) {
        return std::nullopt;
      }
      time += milliseconds{*ms};
    }
  }
  auto zone = take_zone(text);
  if (!zone || !text.empty()) {
    return std::nullopt;
  }
  // "2026-11-03T10:30+01:00" is 10:30 local time, and subtracting 60 minutes gives 09:30 UTC.
  return time - *zone;
}

std::string format_iso_time(TimePoint time) {
  // floor, not truncation, keeps in_day non-negative for times before 1970.
  const sys_days day_start = floor<days>(time);
  const year_month_day date{day_start};
  // Milliseconds since midnight: 34,200,000 prints as 09:30:00.000.
  const auto in_day = (time - day_start).count();
  char text[128];  // room for every field at its widest, so the compiler sees no truncation
  std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02lld:%02lld:%02lld.%03lldZ",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long long>(in_day / 3'600'000),
                static_cast<long long>(in_day / 60'000 % 60),
                static_cast<long long>(in_day / 1000 % 60), static_cast<long long>(in_day % 1000));
  return text;
}

}  // namespace sample_app
