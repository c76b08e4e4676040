#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace json_text {

// The byte offset of the first byte that does not begin a well-formed UTF-8 sequence (overlong
// forms, surrogates and code points above U+10FFFF are ill-formed); nullopt when all is valid.
std::optional<std::size_t> invalid_utf8_offset(std::string_view bytes);

// The length of the well-formed sequence `bytes` starts with, or 0 when it starts with none.
std::size_t utf8_sequence_length(std::string_view bytes);

inline bool is_valid_utf8(std::string_view bytes) {
  return !invalid_utf8_offset(bytes);
}

// `text` without the Unicode white space (White_Space property) at either end. Only whole,
// well-formed sequences are taken off: a byte that is not UTF-8 stays, and ends the trimming.
std::string_view trim_unicode_whitespace(std::string_view text);

}  // namespace json_text
