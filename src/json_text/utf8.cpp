/*
 * Checks and trims UTF-8 by the well-formed byte ranges of each sequence length. sequence_length
 * judges one sequence from its lead byte and the bytes after it, and decode turns a sequence it
 * accepted into a code point. invalid_utf8_offset steps eight ASCII bytes at a time where it can
 * and otherwise one sequence at a time. trim_unicode_whitespace takes whole white space sequences
 * off the front, then finds the start of each last sequence by walking back over continuation
 * bytes.
 */
#include "json_text/utf8.hpp"

#include <cstdint>
#include <cstring>

namespace json_text {

namespace {

std::uint8_t byte_at(std::string_view text, std::size_t i) {
  return static_cast<std::uint8_t>(text[i]);
}

bool in(std::uint8_t b, std::uint8_t low, std::uint8_t high) {
  return b >= low && b <= high;
}

// The length of the well-formed sequence starting at `i`, or 0 when there is none.
std::size_t sequence_length(std::string_view text, std::size_t i) {
  const std::uint8_t lead = byte_at(text, i);
  // `left` keeps every check inside the text: a lone C3 as the last byte gives left 1, so the
  // answer is 0 and no byte past the end is read.
  const std::size_t left = text.size() - i;
  auto next = [&](std::size_t k) { return byte_at(text, i + k); };
  if (lead <= 0x7F) {
    return 1;
  }
  if (in(lead, 0xC2, 0xDF)) {
    // For example C3 A9 passes as one two-byte sequence, while C3 41 gives 0.
    return left >= 2 && in(next(1), 0x80, 0xBF) ? 2 : 0;
  }
  if (in(lead, 0xE0, 0xEF)) {
    // E0 excludes overlong forms, ED excludes the surrogates.
    const std::uint8_t low = lead == 0xE0 ? 0xA0 : 0x80;
    const std::uint8_t high = lead == 0xED ? 0x9F : 0xBF;
    return left >= 3 && in(next(1), low, high) && in(next(2), 0x80, 0xBF) ? 3 : 0;
  }
  if (in(lead, 0xF0, 0xF4)) {
    // F0 excludes overlong forms, F4 everything above U+10FFFF.
    const std::uint8_t low = lead == 0xF0 ? 0x90 : 0x80;
    const std::uint8_t high = lead == 0xF4 ? 0x8F : 0xBF;
    return left >= 4 && in(next(1), low, high) && in(next(2), 0x80, 0xBF) && in(next(3), 0x80, 0xBF)
               ? 4
               : 0;
  }
  // Continuation bytes 80 to BF, the leads C0 and C1 (always overlong) and F5 to FF begin no
  // sequence.
  return 0;
}

// The code point of the well-formed sequence of `length` bytes at `i`.
char32_t decode(std::string_view text, std::size_t i, std::size_t length) {
  // Indexed by the sequence length, 1 to 4; slot 0 is never used. For C3 A9: 0xC3 & 0x1F is 3,
  // then (3 << 6) | 0x29 gives 0xE9.
  static constexpr std::uint8_t lead_mask[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
  char32_t code_point = byte_at(text, i) & lead_mask[length];
  for (std::size_t k = 1; k < length; ++k) {
    code_point = (code_point << 6) | (byte_at(text, i + k) & 0x3F);
  }
  return code_point;
}

bool is_unicode_whitespace(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

bool is_continuation(std::uint8_t b) {
  return (b & 0xC0) == 0x80;
}

// Answers of the app run to megabytes and are mostly ASCII: eight bytes are checked at once.
bool ascii_word_at(std::string_view text, std::size_t i) {
  std::uint64_t word = 0;
  // memcpy reads the eight bytes at any alignment; the caller must make sure eight bytes remain,
  // and byte order does not matter since every high bit is tested.
  std::memcpy(&word, text.data() + i, sizeof word);
  return (word & 0x8080808080808080u) == 0;
}

}  // namespace

std::size_t utf8_sequence_length(std::string_view bytes) {
  return bytes.empty() ? 0 : sequence_length(bytes, 0);
}

std::optional<std::size_t> invalid_utf8_offset(std::string_view bytes) {
  for (std::size_t i = 0; i < bytes.size();) {
    // A word holding any byte above 0x7F falls back to one sequence, after which words are tried
    // again from the new offset.
    if (i + 8 <= bytes.size() && ascii_word_at(bytes, i)) {
      i += 8;
      continue;
    }
    const std::size_t length = sequence_length(bytes, i);
    if (length == 0) {
      // The offset of the lead byte: "ab\xC3" gives 2.
      return i;
    }
    i += length;
  }
  return std::nullopt;
}

std::string_view trim_unicode_whitespace(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = sequence_length(text, 0);
    if (length == 0 || !is_unicode_whitespace(decode(text, 0, length))) {
      break;
    }
    text.remove_prefix(length);
  }
  while (!text.empty()) {
    std::size_t start = text.size() - 1;
    // Stops at 0, so text made only of continuation bytes still gives a start to judge.
    while (start > 0 && is_continuation(byte_at(text, start))) {
      --start;
    }
    const std::size_t length = sequence_length(text, start);
    // The sequence must end exactly at the text's end: for a text ending E2 80 A8, start lands on
    // E2, length 3 reaches the end, and U+2028 is trimmed; a stray continuation byte at the end
    // stops the trimming.
    if (length != text.size() - start || !is_unicode_whitespace(decode(text, start, length))) {
      break;
    }
    text.remove_suffix(length);
  }
  return text;
}

}  // namespace json_text
