/*
 * Turns a JSON value into the short phrase a decoder error uses to name it. Scalars carry their
 * value in backticks, strings their JSON-quoted text, and containers only their kind. Integers are
 * printed by decimal through to_chars. Doubles go through floating_point, which rewrites the
 * shortest scientific form from to_chars into plain positional digits.
 */
#include "mcp_server/value_description.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "json_text/json_quoted.hpp"

namespace mcp_server {
namespace {

template <class Number>
std::string decimal(Number number) {
  // 24 characters hold any 64-bit integer, including its sign.
  std::array<char, 24> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
  return std::string(buffer.data(), end);
}

// The shortest digits that read back to the same double, laid out without an exponent (1e300
// is a 1 and 300 zeros), with a decimal point for finite values so that 20.0 does not read
// like an integer.
std::string floating_point(double number) {
  // NaN and the infinities have no digits to lay out, so each gets a fixed word; NaN is printed
  // the same whatever its sign.
  if (!std::isfinite(number)) {
    return std::isnan(number) ? "NaN" : number < 0 ? "-inf" : "inf";
  }
  // The shortest scientific form of a double needs at most 17 digits plus sign, point and
  // exponent, which fits in 32 characters.
  std::array<char, 32> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number,
                                 std::chars_format::scientific);
  std::string_view scientific(buffer.data(), end);  // [-]d[.ddd]e(+|-)xx
  std::string text;
  if (scientific.front() == '-') {
    text += '-';
    scientific.remove_prefix(1);
  }
  std::size_t e = scientific.find('e');
  std::string digits;
  // Dropping the point leaves only the significant digits: 1.25e+02 gives "125".
  for (char c : scientific.substr(0, e)) {
    if (c != '.') {
      digits += c;
    }
  }
  std::string_view exponent_text = scientific.substr(e + 1);
  bool negative_exponent = exponent_text.front() == '-';
  int exponent = 0;
  // Parsing starts one character in, because the exponent always carries a sign, as in "+02" or
  // "-03".
  std::from_chars(exponent_text.data() + 1, exponent_text.data() + exponent_text.size(), exponent);
  // How many of the digits stand before the decimal point.
  long point = 1L + (negative_exponent ? -exponent : exponent);
  auto count = static_cast<long>(digits.size());
  // 1.25e-03: point -2, so "0." plus two zeros plus "125" gives "0.00125".
  if (point <= 0) {
    text += "0." + std::string(static_cast<std::size_t>(-point), '0') + digits;
  } else if (point >= count) {
    text += digits + std::string(static_cast<std::size_t>(point - count), '0') + ".0";
  } else {
    auto split = static_cast<std::size_t>(point);
    text += digits.substr(0, split) + "." + digits.substr(split);
  }
  return text;
}

}  // namespace

std::string describe_value(const mcp::Json& value) {
  using Type = mcp::Json::value_t;
  switch (value.type()) {
    case Type::null:
      return "null";
    case Type::boolean:
      return value.get<bool>() ? "boolean `true`" : "boolean `false`";
    case Type::number_integer:
      return "integer `" + decimal(value.get<std::int64_t>()) + "`";
    // Unsigned values get their own case, so numbers above the signed 64-bit range print in full.
    case Type::number_unsigned:
      return "integer `" + decimal(value.get<std::uint64_t>()) + "`";
    case Type::number_float:
      return "floating point `" + floating_point(value.get<double>()) + "`";
    case Type::string:
      // Strings get no backticks; the quoted text shows the exact contents, escapes included.
      return "string " + json_text::json_quoted(value.get_ref<const std::string&>());
    case Type::object:
      return "map";
    case Type::array:
      return "sequence";
    case Type::binary:
      return "byte array";
    // A discarded value falls through to the return after the switch.
    case Type::discarded:
      break;
  }
  return "discarded value";
}

}  // namespace mcp_server
