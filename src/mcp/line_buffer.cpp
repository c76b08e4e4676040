/*
 * Keeps input bytes in one growable array and hands out lines as views into it. begin_ and end_
 * bound the unread bytes, and scanned_ records how far the search for a line feed got, so each
 * byte is searched once however many reads a line takes. Callers alternate prepare, commit and
 * next until next asks for input, and call finish at end of input. A line over the limit switches
 * on skipping_, which drops bytes up to its line feed.
 */
#include "mcp/line_buffer.hpp"

#include <algorithm>
#include <cstring>

namespace mcp {
namespace {

std::string_view without_carriage_return(std::string_view text) {
  // Only one carriage return is removed: "a\r\r" gives "a\r".
  if (text.ends_with('\r')) {
    text.remove_suffix(1);
  }
  return text;
}

}  // namespace

LineBuffer::LineBuffer(std::size_t max_line_bytes) : max_line_bytes_(max_line_bytes) {}

std::span<char> LineBuffer::prepare() {
  release_if_large();
  reserve_tail(chunk_bytes);
  return {data_.get() + end_, capacity_ - end_};
}

void LineBuffer::commit(std::size_t count) {
  end_ += std::min(count, capacity_ - end_);
}

LineEvent LineBuffer::next() {
  release_if_large();
  for (;;) {
    const std::string_view pending(data_.get() + begin_, end_ - begin_);
    const auto feed = pending.find('\n', scanned_);
    if (skipping_) {
      if (feed == std::string_view::npos) {
        // While skipping, bytes without a line feed are dropped whole, and end of input there ends
        // with no partial line.
        begin_ = end_ = scanned_ = 0;
        return at_end_ ? LineEvent(EndOfInput{}) : LineEvent(NeedInput{});
      }
      begin_ += feed + 1;
      scanned_ = 0;
      skipping_ = false;
      continue;
    }
    if (feed != std::string_view::npos) {
      begin_ += feed + 1;
      scanned_ = 0;
      // A line that arrived whole yet is too long is consumed and reported, not returned.
      if (feed > max_line_bytes_) {
        return OversizedLine{};
      }
      return Line{without_carriage_return(pending.substr(0, feed))};
    }
    // No line feed yet but more than the limit pending: the bytes are dropped now, so memory stays
    // near the limit.
    if (pending.size() > max_line_bytes_) {
      skipping_ = true;
      begin_ = end_ = scanned_ = 0;
      return OversizedLine{};
    }
    scanned_ = pending.size();
    if (!at_end_) {
      return NeedInput{};
    }
    if (pending.empty()) {
      return EndOfInput{};
    }
    // begin_ moves to end_, so the following call returns EndOfInput.
    begin_ = end_;
    scanned_ = 0;
    return Line{without_carriage_return(pending)};
  }
}

void LineBuffer::reserve_tail(std::size_t room) {
  if (capacity_ - end_ >= room) {
    return;
  }
  const std::size_t unread = end_ - begin_;
  // Sliding the unread bytes to the front avoids allocating when the space before begin_ supplies
  // the room.
  if (begin_ > 0 && capacity_ - unread >= room) {
    std::memmove(data_.get(), data_.get() + begin_, unread);
  } else {
    // Grows by half again, so that a long line costs little more than its own length.
    const std::size_t capacity = std::max(unread + room, capacity_ + capacity_ / 2);
    std::unique_ptr<char[]> grown(new char[capacity]);
    if (unread > 0) {
      std::memcpy(grown.get(), data_.get() + begin_, unread);
    }
    data_ = std::move(grown);
    capacity_ = capacity;
  }
  begin_ = 0;
  end_ = unread;
}

void LineBuffer::release_if_large() {
  // Once a long line has been taken, its room goes back instead of staying with the session.
  if (begin_ == end_ && capacity_ > 4 * chunk_bytes) {
    data_.reset();
    capacity_ = begin_ = end_ = scanned_ = 0;
  }
}

}  // namespace mcp
