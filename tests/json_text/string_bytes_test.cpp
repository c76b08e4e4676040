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
      const char* stop = skip_plain_string_bytes(text.data(), text.data() + text.size());
      EXPECT_EQ(static_cast<std::size_t>(stop - text.data()), plain ? text.size() : place)
          << "byte " << byte << " at " << place;
    }
  }
}

}  // namespace
}  // namespace json_text
