#pragma once

#include <cstddef>
#include <memory>
#include <span>
#include <string_view>

namespace mcp_bridge {

// The bytes of one answer as they arrive, read straight into one block that starts small and
// doubles when full: a short answer costs a short buffer, and a long one is copied no more
// than doubling needs. The block never moves while the buffer is moved, so views into it stay
// valid. Each byte is looked at once in search of the line feed that ends the first line.
class AnswerBuffer {
 public:
  static constexpr std::size_t first_capacity = 512;

  // Room for the next read, the block grown first when it is full.
  std::span<char> free_space();
  // The first `count` bytes of the free space now hold data; true once the first line is
  // complete.
  bool commit(std::size_t count);
  std::string_view received() const { return {block_.get(), size_}; }
  // The first line without its line feed, or every byte received while no line feed has come.
  std::string_view first_line() const {
    return {block_.get(), line_complete_ ? line_size_ : size_};
  }

 private:
  std::unique_ptr<char[]> block_;
  std::size_t size_ = 0;
  std::size_t capacity_ = 0;
  std::size_t line_size_ = 0;
  bool line_complete_ = false;
};

}  // namespace mcp_bridge
