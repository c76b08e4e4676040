/*
 * Drives LineBuffer through its read cycle and checks the events it gives: lines without their
 * newline and one trailing carriage return, one oversized event per overlong line, and an end once
 * input is finished. events_of plays the reader. On each NeedInput it fills the span from
 * prepare(), commits what it wrote, and calls finish() once all input has been fed, so the buffer
 * can give out its last unterminated line and then the end.
 */
#include "mcp/line_buffer.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <vector>

#include "support/named_case.hpp"

namespace {

// Every event until the end of input, as text, with the input fed in pieces of `piece` bytes.
std::vector<std::string> events_of(const std::string& input, std::size_t max_line_bytes,
                                   std::size_t piece = mcp::LineBuffer::chunk_bytes) {
  // Capping each feed at piece bytes lets a line arrive split across many commits.
  mcp::LineBuffer buffer(max_line_bytes);
  std::vector<std::string> seen;
  std::size_t fed = 0;
  for (;;) {
    auto event = buffer.next();
    if (auto* line = std::get_if<mcp::Line>(&event)) {
      seen.push_back("line " + std::string(line->text));
    } else if (std::holds_alternative<mcp::OversizedLine>(event)) {
      seen.push_back("oversized");
    } else if (std::holds_alternative<mcp::NeedInput>(event)) {
      if (fed == input.size()) {
        // After finish() the loop goes on, so the buffer can still report a last partial line
        // before its end event.
        buffer.finish();
        continue;
      }
      std::span<char> room = buffer.prepare();
      // The count is never more than the room offered, the piece size, or the input that is left.
      const std::size_t count = std::min({room.size(), piece, input.size() - fed});
      std::copy_n(input.data() + fed, count, room.data());
      buffer.commit(count);
      fed += count;
    } else {
      seen.push_back("end");
      return seen;
    }
  }
}

struct ReaderCase : test_support::NamedCase {
  std::string input;
  std::size_t max_line_bytes;
  std::vector<std::string> expected;
};

class LineBufferCases : public testing::TestWithParam<ReaderCase> {};

TEST_P(LineBufferCases, SplitsInputIntoLines) {
  EXPECT_EQ(events_of(GetParam().input, GetParam().max_line_bytes), GetParam().expected);
  // However the reads happen to cut it.
  EXPECT_EQ(events_of(GetParam().input, GetParam().max_line_bytes, 3), GetParam().expected);
}

const std::string big(std::size_t{200} * 1024, 'x');  // longer than one read

// max_line_bytes is inclusive. In ExactlyTheLimit a 4-byte line passes under a limit of 4, a
// 5-byte line is reported once as oversized, and reading resumes at the next line. Only one
// carriage return is stripped, and only when it comes before the newline or at the end of input.
INSTANTIATE_TEST_SUITE_P(
    Table, LineBufferCases,
    testing::Values(
        ReaderCase{"Nothing", "", 64, {"end"}},
        ReaderCase{"TwoLines", "a\nbc\n", 64, {"line a", "line bc", "end"}},
        ReaderCase{"LastLineWithoutFeed", "a\nb", 64, {"line a", "line b", "end"}},
        ReaderCase{"CarriageReturnsStripped", "a\r\nb\r", 64, {"line a", "line b", "end"}},
        ReaderCase{"OnlyOneCarriageReturnStripped", "a\r\r\n", 64, {"line a\r", "end"}},
        ReaderCase{"EmptyLinesKept", "\n\r\n\n", 64, {"line ", "line ", "line ", "end"}},
        ReaderCase{"ExactlyTheLimit",
                   "abcd\nabcde\nok\n",
                   4,
                   {"line abcd", "oversized", "line ok", "end"}},
        ReaderCase{"OversizedAtEnd", "ok\nabcdefgh", 4, {"line ok", "oversized", "end"}},
        ReaderCase{"OversizedOverManyReads",
                   big + "\nafter\n",
                   std::size_t{100} * 1024,
                   {"oversized", "line after", "end"}},
        ReaderCase{"LongLineWithinTheLimit", big + "\n", big.size(), {"line " + big, "end"}},
        ReaderCase{"ManyLinesInOneRead",
                   std::string("1\n2\n3\n4\n5\n"),
                   64,
                   {"line 1", "line 2", "line 3", "line 4", "line 5", "end"}}),
    test_support::case_name);

// Feeds a 4 MiB line plus its newline under a 16 MiB limit, with the newline as the last byte of
// the final chunk. Every commit before that newline must give NeedInput. Once the line is taken,
// the room offered shrinks back to one chunk.
TEST(LineBuffer, GivesBackTheRoomOfALongLine) {
  mcp::LineBuffer buffer(1 << 24);
  const std::string long_line(4 << 20, 'x');
  std::size_t fed = 0;
  while (fed <= long_line.size()) {
    ASSERT_TRUE(std::holds_alternative<mcp::NeedInput>(buffer.next()));
    std::span<char> room = buffer.prepare();
    // long_line.size() + 1 counts the newline, so the loop ends right after the newline is
    // committed.
    const std::size_t count = std::min(room.size(), long_line.size() + 1 - fed);
    std::fill_n(room.data(), count, 'x');
    if (fed + count > long_line.size()) {
      room[count - 1] = '\n';
    }
    buffer.commit(count);
    fed += count;
  }
  auto line = buffer.next();
  ASSERT_TRUE(std::holds_alternative<mcp::Line>(line));
  EXPECT_EQ(std::get<mcp::Line>(line).text.size(), long_line.size());
  ASSERT_TRUE(std::holds_alternative<mcp::NeedInput>(buffer.next()));
  EXPECT_EQ(buffer.prepare().size(), mcp::LineBuffer::chunk_bytes);
}

}  // namespace
