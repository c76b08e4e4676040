/*
 * Writes finished lines to a borrowed descriptor without blocking the loop, in one of two modes
 * fixed at construction. For a pipe or socket that accepts O_NONBLOCK, write queues the line and
 * flush gathers up to 64 queued lines into one writev, waiting for writability with async_wait
 * when the descriptor is full. Otherwise a writer thread takes batches from handed_over_ under
 * mutex_, writes them blocking and posts the byte count back, while busy_ keeps the loop alive.
 * waiting_bytes_ and broken_ are changed only on the loop, and on_progress_ runs there after each
 * report.
 */
#include "mcp/line_writer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <asio/post.hpp>
#include <cerrno>
#include <utility>

#include "mcp/input_source.hpp"

namespace mcp {
namespace {

constexpr std::size_t max_lines_per_write = 64;

// Writes all of `bytes`, waiting when the descriptor was left non-blocking; false on failure.
bool write_all_blocking(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t wrote = ::write(fd, bytes.data(), bytes.size());
    if (wrote > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
      continue;
    }
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    // A descriptor left non-blocking is waited on with poll; a poll failure other than EINTR, or a
    // write of zero bytes, ends in false.
    if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd writable{fd, POLLOUT, 0};
      if (::poll(&writable, 1, -1) >= 0 || errno == EINTR) {
        continue;
      }
    }
    return false;
  }
  return true;
}

}  // namespace

LineWriter::LineWriter(asio::io_context& loop, int fd, std::function<void()> on_progress)
    : loop_(loop),
      fd_(fd),
      original_flags_(::fcntl(fd, F_GETFL)),
      on_progress_(std::move(on_progress)) {
  // When O_NONBLOCK cannot be set, even a pipe goes to thread mode.
  if (waitable_in_loop(fd) && ::fcntl(fd, F_SETFL, original_flags_ | O_NONBLOCK) == 0) {
    descriptor_.emplace(loop, fd);
    return;
  }
  thread_ = std::thread([this] { run_writes(); });
}

LineWriter::~LineWriter() {
  {
    std::lock_guard lock(mutex_);
    // The thread exits only once handed_over_ is empty, so lines handed over before destruction
    // are still written before join returns.
    stopping_ = true;
    wake_.notify_one();
  }
  if (thread_.joinable()) {
    thread_.join();
  }
  if (descriptor_) {
    (void)descriptor_->release();
  }
  if (original_flags_ != -1) {
    ::fcntl(fd_, F_SETFL, original_flags_);
  }
}

void LineWriter::write(std::string line) {
  if (broken_) {
    return;
  }
  waiting_bytes_ += line.size();
  if (descriptor_) {
    queue_.push_back(std::move(line));
    // While a wait for room is out, new lines only join the queue; the wait's handler flushes
    // them.
    if (!awaiting_room_) {
      flush();
    }
    return;
  }
  // The loop must not run out of work before the thread has reported these bytes.
  if (!busy_) {
    busy_.emplace(loop_.get_executor());
  }
  std::lock_guard lock(mutex_);
  handed_over_.push_back(std::move(line));
  wake_.notify_one();
}

void LineWriter::flush() {
  while (!queue_.empty()) {
    iovec pieces[max_lines_per_write];
    const std::size_t count = std::min(queue_.size(), max_lines_per_write);
    for (std::size_t i = 0; i < count; ++i) {
      // Only the front line can be partly written; its bytes already sent are skipped.
      const std::size_t skip = i == 0 ? written_of_front_ : 0;
      pieces[i].iov_base = queue_[i].data() + skip;
      pieces[i].iov_len = queue_[i].size() - skip;
    }
    const ssize_t wrote = ::writev(fd_, pieces, static_cast<int>(count));
    if (wrote < 0) {
      if (errno == EINTR) {
        continue;
      }
      if (errno == EAGAIN || errno == EWOULDBLOCK) {
        awaiting_room_ = true;
        descriptor_->async_wait(asio::posix::descriptor_base::wait_write,
                                [this](std::error_code error) {
                                  awaiting_room_ = false;
                                  if (error) {
                                    break_channel();
                                  } else {
                                    flush();
                                  }
                                  // on_progress_ runs after the flush or break, in the handler and
                                  // never inside write.
                                  on_progress_();
                                });
        return;
      }
      break_channel();
      // A failure met inside write is reported by post, so on_progress_ does not run within write.
      asio::post(loop_, [this] { on_progress_(); });
      return;
    }
    // Example: queue "ab\n" and "cde\n" with 1 byte of the front written, writev wrote 5: the
    // front's rest of 2 is popped, leaving 3, less than the 4 left of "cde\n", so
    // written_of_front_ becomes 3.
    auto left = static_cast<std::size_t>(wrote);
    waiting_bytes_ -= left;
    while (left > 0) {
      const std::size_t rest = queue_.front().size() - written_of_front_;
      if (left < rest) {
        written_of_front_ += left;
        break;
      }
      left -= rest;
      queue_.pop_front();
      written_of_front_ = 0;
    }
  }
}

void LineWriter::break_channel() {
  broken_ = true;
  queue_.clear();
  written_of_front_ = 0;
  waiting_bytes_ = 0;
}

void LineWriter::run_writes() {
  std::deque<std::string> batch;
  bool failed = false;
  for (;;) {
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !handed_over_.empty(); });
      // Emptiness decides, not stopping_, so a stop still drains lines already handed over.
      if (handed_over_.empty()) {
        return;
      }
      batch.swap(handed_over_);
    }
    std::size_t done = 0;
    for (const std::string& line : batch) {
      // After a failure the remaining lines are not written but are still counted in done.
      if (failed || !write_all_blocking(fd_, line)) {
        failed = true;
      }
      done += line.size();
    }
    batch.clear();
    asio::post(loop_, [this, done, failed] {
      if (failed) {
        break_channel();
      } else {
        // min keeps the count from wrapping below zero.
        waiting_bytes_ -= std::min(done, waiting_bytes_);
      }
      if (waiting_bytes_ == 0) {
        // The guard goes only when every handed-over byte has been reported, so the loop can then
        // run out of work.
        busy_.reset();
      }
      on_progress_();
    });
  }
}

}  // namespace mcp
