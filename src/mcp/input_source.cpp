/*
 * Feeds the event loop one read at a time from a borrowed descriptor, in one of two modes fixed at
 * construction. A pipe or socket gets an asio stream_descriptor and its reads complete in the
 * loop. Any other descriptor gets a reader thread that takes one Job from job_ under mutex_,
 * blocks in poll and read, and posts the outcome back to the loop. stop() cancels the descriptor,
 * or sets stopping_ and writes a byte to a self-pipe so that a thread blocked in poll wakes.
 */
#include "mcp/input_source.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <asio/post.hpp>
#include <cerrno>
#include <utility>

namespace mcp {

bool waitable_in_loop(int fd) {
  struct stat status {};
  return ::fstat(fd, &status) == 0 && (S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode));
}

InputSource::InputSource(asio::io_context& loop, int fd)
    : loop_(loop), fd_(fd), original_flags_(::fcntl(fd, F_GETFL)) {
  if (waitable_in_loop(fd)) {
    descriptor_.emplace(loop, fd);
    return;
  }
  if (::pipe(stop_pipe_) != 0) {
    throw std::system_error(errno, std::system_category(), "creating the input stop pipe");
  }
  // The thread starts only once the stop pipe exists, since read_blocking polls its read end.
  thread_ = std::thread([this] { run_reads(); });
}

InputSource::~InputSource() {
  stop();
  if (thread_.joinable()) {
    thread_.join();
  }
  for (int end : stop_pipe_) {
    if (end >= 0) {
      ::close(end);
    }
  }
  // release detaches the descriptor so that asio does not close the borrowed fd.
  if (descriptor_) {
    (void)descriptor_->release();
  }
  if (original_flags_ != -1) {
    ::fcntl(fd_, F_SETFL, original_flags_);
  }
}

void InputSource::read_some(std::span<char> room, Handler done) {
  if (descriptor_) {
    descriptor_->async_read_some(
        asio::buffer(room.data(), room.size()),
        [done = std::move(done)](std::error_code error, std::size_t count) {
          // asio reports end of input as eof; it becomes success with zero bytes, the Handler's
          // end-of-input signal.
          done(error == asio::error::eof ? std::error_code() : error, count);
        });
    return;
  }
  std::lock_guard lock(mutex_);
  // After stop a read is dropped, so its handler never runs.
  if (stopping_) {
    return;
  }
  // The work guard keeps the loop from running out of work while the thread blocks.
  job_.emplace(Job{room, std::move(done), asio::make_work_guard(loop_)});
  wake_.notify_one();
}

void InputSource::stop() {
  if (descriptor_) {
    std::error_code ignored;
    descriptor_->cancel(ignored);
    return;
  }
  std::lock_guard lock(mutex_);
  if (stopping_) {
    return;
  }
  stopping_ = true;
  wake_.notify_one();
  if (stop_pipe_[1] >= 0) {
    (void)::write(stop_pipe_[1], "x", 1);
  }
}

void InputSource::run_reads() {
  for (;;) {
    std::optional<Job> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || job_.has_value(); });
      if (stopping_) {
        job_.reset();
        return;  // a stopped source answers nothing more
      }
      // The job is moved out before unlocking, so the next read_some can store a new one while
      // this read runs.
      job.emplace(std::move(*job_));
      job_.reset();
    }
    // Named, not bound: clang before 16 cannot capture a structured binding.
    const std::pair<std::error_code, std::size_t> outcome = read_blocking(job->room);
    std::lock_guard lock(mutex_);
    // A read that finishes after stop is discarded; its handler and guard are destroyed on this
    // thread.
    if (stopping_) {
      return;
    }
    asio::post(loop_,
               [done = std::move(job->done), busy = std::move(job->busy), outcome]() mutable {
                 // busy is released only after done has run, so a read that done starts keeps the
                 // loop busy without a gap.
                 done(outcome.first, outcome.second);
                 busy.reset();
               });
  }
}

std::pair<std::error_code, std::size_t> InputSource::read_blocking(std::span<char> room) const {
  if (fd_ < 0) {
    return {std::error_code(EBADF, std::system_category()), 0};
  }
  for (;;) {
    pollfd waits[2] = {{fd_, POLLIN, 0}, {stop_pipe_[0], POLLIN, 0}};
    if (::poll(waits, 2, -1) < 0) {
      if (errno == EINTR) {
        continue;
      }
      return {std::error_code(errno, std::system_category()), 0};
    }
    // The stop pipe is checked first, so a stop wins even when input is ready too.
    if (waits[1].revents != 0) {
      return {asio::error::operation_aborted, 0};
    }
    if (waits[0].revents == 0) {
      continue;
    }
    const ssize_t got = ::read(fd_, room.data(), room.size());
    // A read of zero bytes is end of input.
    if (got >= 0) {
      return {{}, static_cast<std::size_t>(got)};
    }
    // EAGAIN arises when the descriptor was left non-blocking; the loop polls again.
    if (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK) {
      return {std::error_code(errno, std::system_category()), 0};
    }
  }
}

}  // namespace mcp
