/*
 * Tests AnswerBuffer, which takes bytes written into the span from free_space and made visible by
 * commit. commit reports whether a complete first line has arrived, received returns every
 * committed byte, and first_line returns the text before the first line feed. The buffer starts at
 * first_capacity and grows as it fills, and a view into it stays valid across a move.
 */
#include "mcp_bridge/answer_buffer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace mcp_bridge {
namespace {

// Fills the buffer as reads of `chunk` bytes would, each byte its offset's digit.
void receive(AnswerBuffer& buffer, std::size_t total, std::size_t chunk) {
  // Writes at most chunk bytes per round, also bounded by the room offered, so growth happens at
  // different points for each chunk size. The assertion catches a buffer that offers no room.
  for (std::size_t done = 0; done < total;) {
    const auto room = buffer.free_space();
    ASSERT_FALSE(room.empty());
    // For example, with chunk 7 and 5 bytes of room left, 5 bytes are written and the next round
    // gets fresh room.
    const std::size_t count = std::min({chunk, room.size(), total - done});
    for (std::size_t i = 0; i < count; ++i) {
      room[i] = static_cast<char>('0' + (done + i) % 10);
    }
    buffer.commit(count);
    done += count;
  }
}

std::string digits(std::size_t length) {
  std::string text(length, '0');
  for (std::size_t i = 0; i < length; ++i) {
    text[i] = static_cast<char>('0' + i % 10);
  }
  return text;
}

TEST(AnswerBuffer, StartsSmall) {
  AnswerBuffer buffer;
  EXPECT_TRUE(buffer.received().empty());
  EXPECT_EQ(buffer.free_space().size(), AnswerBuffer::first_capacity);
}

TEST(AnswerBuffer, KeepsEveryByteAcrossGrowth) {
  // Chunks range from single bytes to reads larger than many growth steps; every byte's digit must
  // survive all of them.
  for (const std::size_t chunk : {1u, 7u, 1000u, 100'000u}) {
    AnswerBuffer buffer;
    receive(buffer, 300'000, chunk);
    EXPECT_EQ(buffer.received(), digits(300'000)) << chunk;
  }
}

// The line ends at its first line feed in whichever read it came; until then every byte counts.
TEST(AnswerBuffer, FirstLineEndsAtTheFirstLineFeed) {
  struct Case {
    std::vector<std::string> reads;
    std::vector<bool> complete;  // after each read
    std::string line;
  };
  const Case cases[] = {
      {{"{\"a\":1}\n"}, {true}, "{\"a\":1}"},
      {{"{\"a\"", ":1}", "\nmore\n"}, {false, false, true}, "{\"a\":1}"},
      {{"one\ntwo\n", "three\n"}, {true, true}, "one"},
      {{"\n"}, {true}, ""},
      {{"no line feed", " at all"}, {false, false}, "no line feed at all"},
      {{}, {}, ""},
  };
  for (const Case& c : cases) {
    AnswerBuffer buffer;
    for (std::size_t i = 0; i < c.reads.size(); ++i) {
      const auto room = buffer.free_space();
      // Each read is copied straight into the free space, so every test read must fit in the room
      // first offered.
      std::copy(c.reads[i].begin(), c.reads[i].end(), room.begin());
      EXPECT_EQ(buffer.commit(c.reads[i].size()), c.complete[i]) << c.line << " read " << i;
    }
    EXPECT_EQ(buffer.first_line(), c.line);
  }
}

TEST(AnswerBuffer, ViewsSurviveAMove) {
  AnswerBuffer buffer;
  receive(buffer, 5000, 5000);
  // A view of bytes 10 to 29, taken before the move.
  const std::string_view view = buffer.received().substr(10, 20);
  const AnswerBuffer moved = std::move(buffer);
  EXPECT_EQ(view, digits(30).substr(10));
  // The moved-to buffer owns the same storage, so the old view still points at its offset 10.
  EXPECT_EQ(view.data(), moved.received().data() + 10);
}

}  // namespace
}  // namespace mcp_bridge
