#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <cstring>

namespace json_text {

// Whether a byte stands for itself inside a JSON string: all but the controls, the quote and
// the backslash, which end a run of plain text for the reader and are escaped by the writer.
inline constexpr auto plain_in_string = [] {
  std::array<bool, 256> plain{};
  for (int c = 0x20; c < 256; ++c) {
    plain[c] = c != '"' && c != '\\';
  }
  return plain;
}();

// The bytes of eight that are not plain, each marked by its high bit. Above the first marked
// byte a mark may be false (a borrow carries into the next byte), never below it.
constexpr std::uint64_t not_plain_marks(std::uint64_t eight) {
  constexpr std::uint64_t ones = 0x0101010101010101;
  constexpr std::uint64_t highs = 0x8080808080808080;
  const auto below = [](std::uint64_t bytes, std::uint64_t limit) {
    return (bytes - ones * limit) & ~bytes & highs;
  };
  return below(eight ^ (ones * '"'), 1) | below(eight ^ (ones * '\\'), 1) | below(eight, 0x20);
}

namespace string_bytes_detail {

template <bool AsciiOnly>
const char* skip_plain(const char* at, const char* end) {
  constexpr std::uint64_t highs = 0x8080808080808080;
  if constexpr (std::endian::native == std::endian::little) {
    std::uint64_t eight = 0;
    while (end - at >= 8) {
      std::memcpy(&eight, at, 8);
      const std::uint64_t marks = not_plain_marks(eight) | (AsciiOnly ? eight & highs : 0);
      if (marks != 0) {
        return at + std::countr_zero(marks) / 8;
      }
      at += 8;
    }
  }
  while (at != end && plain_in_string[static_cast<unsigned char>(*at)] &&
         (!AsciiOnly || static_cast<unsigned char>(*at) < 0x80)) {
    ++at;
  }
  return at;
}

}  // namespace string_bytes_detail

// The first byte from `at` that is not plain, or `end`; eight bytes at a time where the first
// in memory is the lowest.
inline const char* skip_plain_string_bytes(const char* at, const char* end) {
  return string_bytes_detail::skip_plain<false>(at, end);
}

// The same, stopping at a byte above 0x7F too: the text before needs neither an escape nor a
// UTF-8 check.
inline const char* skip_plain_ascii_bytes(const char* at, const char* end) {
  return string_bytes_detail::skip_plain<true>(at, end);
}

}  // namespace json_text
