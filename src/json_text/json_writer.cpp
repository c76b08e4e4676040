#include "json_text/json_writer.hpp"

#include <array>
#include <charconv>

#include "json_text/string_bytes.hpp"
#include "json_text/utf8.hpp"

namespace json_text {

namespace {

using Json = nlohmann::json;

// The escapes of the bytes that are not plain in a string: the short ones where JSON has them
// and \u00xx, lower-case, for the other controls, as the library writes them.
constexpr auto escapes = [] {
  std::array<std::string_view, 256> escaped{};
  constexpr std::string_view controls[0x20] = {
      "\\u0000", "\\u0001", "\\u0002", "\\u0003", "\\u0004", "\\u0005", "\\u0006", "\\u0007",
      "\\b",     "\\t",     "\\n",     "\\u000b", "\\f",     "\\r",     "\\u000e", "\\u000f",
      "\\u0010", "\\u0011", "\\u0012", "\\u0013", "\\u0014", "\\u0015", "\\u0016", "\\u0017",
      "\\u0018", "\\u0019", "\\u001a", "\\u001b", "\\u001c", "\\u001d", "\\u001e", "\\u001f"};
  for (int c = 0; c < 0x20; ++c) {
    escaped[c] = controls[c];
  }
  escaped['"'] = "\\\"";
  escaped['\\'] = "\\\\";
  return escaped;
}();

template <class Integer>
void append_integer(std::string& out, Integer number) {
  std::array<char, 24> digits{};
  const auto written = std::to_chars(digits.data(), digits.data() + digits.size(), number);
  out.append(digits.data(), written.ptr);
}

}  // namespace

JsonWriter& JsonWriter::string(std::string_view text) {
  // Nearly every string of a message is plain ASCII, written as it is.
  if (skip_plain_ascii_bytes(text.data(), text.data() + text.size()) == text.data() + text.size()) {
    out_ += '"';
    out_ += text;
    out_ += '"';
    return *this;
  }
  if (!is_valid_utf8(text)) {
    by_library(Json(text));
    return *this;
  }
  out_ += '"';
  const char* run = text.data();
  const char* const end = run + text.size();
  for (;;) {
    const char* const escaped = skip_plain_string_bytes(run, end);
    out_.append(run, escaped);
    if (escaped == end) {
      break;
    }
    out_ += escapes[static_cast<unsigned char>(*escaped)];
    run = escaped + 1;
  }
  out_ += '"';
  return *this;
}

JsonWriter& JsonWriter::value(const Json& value) {
  switch (value.type()) {
    case Json::value_t::object: {
      out_ += '{';
      bool first = true;
      for (const auto& [name, member] : value.get_ref<const Json::object_t&>()) {
        if (!first) {
          out_ += ',';
        }
        first = false;
        string(name);
        out_ += ':';
        this->value(member);
      }
      out_ += '}';
      break;
    }
    case Json::value_t::array: {
      out_ += '[';
      bool first = true;
      for (const Json& element : value.get_ref<const Json::array_t&>()) {
        if (!first) {
          out_ += ',';
        }
        first = false;
        this->value(element);
      }
      out_ += ']';
      break;
    }
    case Json::value_t::string:
      string(value.get_ref<const std::string&>());
      break;
    case Json::value_t::boolean:
      out_ += value.get<bool>() ? "true" : "false";
      break;
    case Json::value_t::null:
      out_ += "null";
      break;
    case Json::value_t::number_integer:
      append_integer(out_, value.get<Json::number_integer_t>());
      break;
    case Json::value_t::number_unsigned:
      append_integer(out_, value.get<Json::number_unsigned_t>());
      break;
    default:  // floating point, with the library's shortest round-trip form, and the rest
      by_library(value);
      break;
  }
  return *this;
}

void JsonWriter::by_library(const Json& value) {
  // Compact, non-ASCII as it is: the form every other path writes.
  out_ += value.dump(-1, ' ', false, on_invalid_utf8_);
}

std::string compact_text(const Json& value, Json::error_handler_t on_invalid_utf8) {
  std::string text;
  JsonWriter(text, on_invalid_utf8).value(value);
  return text;
}

}  // namespace json_text
