#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace mcp {

// The one owner of the session's output channel, fed finished lines on the event loop and
// never blocking it: a pipe or socket is written from the loop whenever it takes more bytes,
// anything else (a regular file, a terminal) by a thread of its own. It counts the bytes still
// waiting, so that the session can stop reading while its client is not reading.
//
// Once writing fails (the client went away, say) the channel is broken: waiting and later
// lines are dropped, as nobody is left to read them. The descriptor is borrowed; its blocking
// mode is restored at the end.
class LineWriter {
 public:
  // `on_progress` runs on the loop, never inside `write`, after waiting bytes have gone out or
  // the channel broke.
  LineWriter(asio::io_context& loop, int fd, std::function<void()> on_progress);
  ~LineWriter();
  LineWriter(const LineWriter&) = delete;
  LineWriter& operator=(const LineWriter&) = delete;

  // `line` ends with its line feed. Call on the loop only.
  void write(std::string line);

  std::size_t waiting_bytes() const { return waiting_bytes_; }
  bool broken() const { return broken_; }
  bool in_loop() const { return descriptor_.has_value(); }

 private:
  // Loop mode: writes what the descriptor takes now, then waits for it to take more.
  void flush();
  void break_channel();
  // Thread mode.
  void run_writes();

  asio::io_context& loop_;
  int fd_;
  int original_flags_;
  std::function<void()> on_progress_;
  std::size_t waiting_bytes_ = 0;
  bool broken_ = false;

  std::optional<asio::posix::stream_descriptor> descriptor_;
  std::deque<std::string> queue_;
  std::size_t written_of_front_ = 0;
  bool awaiting_room_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::string> handed_over_;  // lines for the writer thread
  bool stopping_ = false;
  // Held on the loop while the thread has bytes to report.
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> busy_;
  std::thread thread_;
};

}  // namespace mcp
