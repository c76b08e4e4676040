#pragma once

#include <asio/executor_work_guard.hpp>
#include <asio/io_context.hpp>
#include <asio/posix/stream_descriptor.hpp>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

namespace mcp {

// Reads standard input for the session's event loop, one chunk per request. A pipe or socket is
// read in the loop itself; anything else (a regular file, a terminal, /dev/null) cannot be
// waited on there everywhere, so a thread of its own does blocking reads on the loop's behalf.
// The descriptor is borrowed; its blocking mode is restored when the source ends.
class InputSource {
 public:
  // (error, bytes): zero bytes without an error is the end of input.
  using Handler = std::function<void(std::error_code, std::size_t)>;

  InputSource(asio::io_context& loop, int fd);
  ~InputSource();
  InputSource(const InputSource&) = delete;
  InputSource& operator=(const InputSource&) = delete;

  // One read into `room`; `done` runs on the loop. One read at a time.
  void read_some(std::span<char> room, Handler done);
  // Stops reading: a pending read either completes with operation_aborted or not at all, and
  // later reads are not started.
  void stop();

 private:
  struct Job {
    std::span<char> room;
    Handler done;
    // The loop must not run out of work while a read it asked for is under way.
    asio::executor_work_guard<asio::io_context::executor_type> busy;
  };
  void run_reads();
  std::pair<std::error_code, std::size_t> read_blocking(std::span<char> room) const;

  asio::io_context& loop_;
  int fd_;
  int original_flags_;
  std::optional<asio::posix::stream_descriptor> descriptor_;

  // Thread mode: the loop hands one job at a time to the reader thread.
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> job_;
  bool stopping_ = false;
  int stop_pipe_[2] = {-1, -1};  // wakes a read blocked on a terminal
  std::thread thread_;
};

// True for descriptors the event loop can wait on: pipes and sockets.
bool waitable_in_loop(int fd);

}  // namespace mcp
