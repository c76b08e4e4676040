#include "json_text/string_bytes.hpp"

#include <gtest/gtest.h>

#include <string>

namespace json_text {
namespace {

// Every byte value at every place of a text long enough for two eight-byte steps and a tail.
TEST(SkipPlainStringBytes, StopsAtTheFirstByteThatIsNotPlainWhereverItStands) {
  for (int byte = 0; byte < 256; ++byte) {
    const bool plain = byte >= 0x20 && byte != '"' && byte != '\\';
    for (std::size_t place = 0; place < 19; ++place) {
      std::string text(19, 'a');
      text[place] = static_cast<char>(byte);
      const char* begin = text.data();
      const char* end = begin + text.size();
      const auto stop = [&](const char* at) { return static_cast<std::size_t>(at - begin); };
      EXPECT_EQ(stop(skip_plain_string_bytes(begin, end)), plain ? text.size() : place)
          << "byte " << byte << " at " << place;
      EXPECT_EQ(stop(skip_plain_ascii_bytes(begin, end)),
                plain && byte < 0x80 ? text.size() : place)
          << "byte " << byte << " at " << place << ", ASCII only";
    }
  }
}

}  // namespace
}  // namespace json_text
