#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace json_text {

// Writes JSON compactly into the end of a string, byte for byte as the library's dump(-1) with
// non-ASCII text as plain UTF-8 writes it, and without a temporary copy (an answer may be
// megabytes long). Text that is not valid UTF-8, and floating-point numbers, are rare and written
// by the library's public dump, so `on_invalid_utf8` acts exactly as it does there (strict throws
// the library's type_error) and no part of the library's inside is relied on. Every other value
// costs a few instructions per byte where the library decodes each character.
class JsonWriter {
 public:
  JsonWriter(std::string& out, nlohmann::json::error_handler_t on_invalid_utf8)
      : out_(out), on_invalid_utf8_(on_invalid_utf8) {}

  JsonWriter& value(const nlohmann::json& value);
  // `text` as a JSON string literal.
  JsonWriter& string(std::string_view text);
  // Text already in JSON form, taken as it is.
  JsonWriter& raw(std::string_view text) {
    out_ += text;
    return *this;
  }

 private:
  void by_library(const nlohmann::json& value);

  std::string& out_;
  nlohmann::json::error_handler_t on_invalid_utf8_;
};

// `value` as compact JSON text.
std::string compact_text(const nlohmann::json& value,
                         nlohmann::json::error_handler_t on_invalid_utf8);

}  // namespace json_text
