#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>
#include <variant>

namespace mcp {

// A longer line is answered with an error and skipped without being kept in memory.
inline constexpr std::size_t max_line_bytes = std::size_t{64} << 20;

struct Line {
  std::string_view text;  // without its line feed or a carriage return before it
};
struct OversizedLine {};
// Every complete line has been taken; more input is needed.
struct NeedInput {};
struct EndOfInput {};

using LineEvent = std::variant<Line, OversizedLine, NeedInput, EndOfInput>;

// Input bytes split into lines in place: a line is a view into the buffer, valid until the
// next call. Reads land in uninitialised room; a long line's room is given back once the line
// has been taken.
class LineBuffer {
 public:
  // Room offered to each read.
  static constexpr std::size_t chunk_bytes = std::size_t{64} * 1024;

  explicit LineBuffer(std::size_t max_line_bytes = mcp::max_line_bytes);

  // Room for the next read, at least `chunk_bytes`; `commit` says how much of it was filled.
  std::span<char> prepare();
  void commit(std::size_t count);
  // No more input will come: a last line without a line feed still counts.
  void finish() { at_end_ = true; }

  LineEvent next();

 private:
  void reserve_tail(std::size_t room);
  void release_if_large();

  std::size_t max_line_bytes_;
  std::unique_ptr<char[]> data_;
  std::size_t capacity_ = 0;
  std::size_t begin_ = 0;    // start of the unread bytes
  std::size_t end_ = 0;      // end of the bytes read
  std::size_t scanned_ = 0;  // bytes after begin_ already searched for a line feed
  bool skipping_ = false;    // inside an oversized line, discarding up to its line feed
  bool at_end_ = false;
};

}  // namespace mcp
