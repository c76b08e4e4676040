/*
 * Grows the answer block by doubling, and finds where the first line ends.
 */
#include "mcp_bridge/answer_buffer.hpp"

#include <cstring>

namespace mcp_bridge {

std::span<char> AnswerBuffer::free_space() {
  if (size_ == capacity_) {
    // From empty the block becomes 512 bytes, then 1024, then 2048, and so on; it grows only when
    // full, so the returned span is never empty.
    const std::size_t capacity = capacity_ == 0 ? first_capacity : 2 * capacity_;
    // Left uninitialised: every byte read is written by the socket first.
    std::unique_ptr<char[]> block(new char[capacity]);
    if (size_ > 0) {
      std::memcpy(block.get(), block_.get(), size_);
    }
    block_ = std::move(block);
    capacity_ = capacity;
  }
  return {block_.get() + size_, capacity_ - size_};
}

bool AnswerBuffer::commit(std::size_t count) {
  // The search starts at the old size, so each byte is looked at once. After reads of 512 and 30
  // bytes with the feed at 520, line_size_ is 520 and stays so.
  const std::size_t scanned = size_;
  size_ += count;
  if (!line_complete_) {
    const auto end = received().find('\n', scanned);
    if (end != std::string_view::npos) {
      line_size_ = end;
      line_complete_ = true;
    }
  }
  return line_complete_;
}

}  // namespace mcp_bridge
