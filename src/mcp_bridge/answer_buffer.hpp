#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace mcp_bridge {

// The bytes of one answer as they arrive, read straight into one block that starts small and
// doubles when full: a short answer costs a short buffer, and a long one is copied no more
// than doubling needs. The block never moves while the buffer is moved, so views into it stay
// valid.
class AnswerBuffer {
 public:
  static constexpr std::size_t first_capacity = 512;

  // Room for the next read, the block grown first when it is full.
  std::span<char> free_space();
  // The first `count` bytes of the free space now hold data.
  void commit(std::size_t count) { size_ += count; }
  std::string_view received() const { return {block_.get(), size_}; }

 private:
  std::unique_ptr<char[]> block_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace mcp_bridge
