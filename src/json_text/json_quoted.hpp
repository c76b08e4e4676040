#pragma once

#include <string>
#include <string_view>

namespace json_text {

// `text` as a JSON string literal, the one quoting rule of every diagnostic: quotes, backslashes
// and control characters escaped, other text as plain UTF-8, bytes that are not UTF-8 replaced
// by U+FFFD. The result is always one line of valid UTF-8.
std::string json_quoted(std::string_view text);

}  // namespace json_text
