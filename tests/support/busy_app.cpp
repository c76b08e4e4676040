/*
 * Builds a local app that listens on a Unix socket in a given directory but never accepts on its
 * own, so clients connecting to it stay pending. The constructor binds with a backlog of zero and
 * fills that backlog with its own non-blocking connections. It stops at the first connect that
 * does not complete at once and records whether that failure means the system would hold the
 * connection pending. accept_and_answer later closes the fillers and accepts until some connection
 * delivers a request line. It answers that line and returns it, while the fillers read as closed
 * and are skipped.
 */
#include "support/busy_app.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace test_support {

namespace {

using Clock = std::chrono::steady_clock;

// The path and its terminating null must fit in sun_path, so a path whose length equals the buffer
// size already throws; the copy of size() + 1 bytes includes that null.
sockaddr_un address_of(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.size() >= sizeof address.sun_path) {
    throw std::runtime_error("busy app: socket path too long");
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  return address;
}

// Not inherited by a child process, which would keep a filler's connection open.
int local_socket() {
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  if (fd >= 0) {
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  return fd;
}

// This clamps the wait at zero once the deadline has passed, because poll treats a negative
// timeout as waiting forever.
int remaining_ms(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// This is true only when poll reports the single descriptor ready within the remaining time; a
// timeout or a poll error gives false.
bool readable_before(int fd, Clock::time_point deadline) {
  pollfd ready{fd, POLLIN, 0};
  return ::poll(&ready, 1, remaining_ms(deadline)) == 1;
}

// Bytes up to the first line feed, without it; empty when the peer closed without one.
std::string read_line(int fd, Clock::time_point deadline) {
  std::string line;
  char c = 0;
  // Reading one byte at a time consumes nothing past the line feed. A timeout or a close before
  // any line feed discards the partial line and returns empty.
  while (readable_before(fd, deadline) && ::read(fd, &c, 1) == 1) {
    if (c == '\n') {
      return line;
    }
    line += c;
  }
  return {};
}

// The loop retries partial writes, and gives up without reporting anything on an error or a
// zero-byte write.
void write_all(int fd, const std::string& bytes) {
  for (std::size_t written = 0; written < bytes.size();) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n <= 0) {
      return;
    }
    written += static_cast<std::size_t>(n);
  }
}

}  // namespace

BusyApp::BusyApp(const std::string& dir) {
  const sockaddr_un address = address_of(dir + "/mcp-bridge.sock");
  const auto* generic = reinterpret_cast<const sockaddr*>(&address);
  listener_ = local_socket();
  if (listener_ < 0 || ::bind(listener_, generic, sizeof address) != 0 ||
      ::listen(listener_, 0) != 0) {
    throw std::runtime_error(std::string("busy app: cannot listen: ") + std::strerror(errno));
  }
  // A handful of connections fills a backlog of zero on every system this runs on.
  for (int attempt = 0; attempt < 64; ++attempt) {
    const int filler = local_socket();
    ::fcntl(filler, F_SETFL, ::fcntl(filler, F_GETFL) | O_NONBLOCK);
    // A non-blocking connect completes at once while the backlog has room. The first one that does
    // not complete ends the loop. If all 64 succeed, keeps_pending_ stays false.
    if (::connect(filler, generic, sizeof address) == 0) {
      fillers_.push_back(filler);
      continue;
    }
    // EAGAIN, EWOULDBLOCK or EINPROGRESS mean the connection would have been held pending; any
    // other errno, such as an outright refusal, leaves the flag false.
    keeps_pending_ = errno == EAGAIN || errno == EWOULDBLOCK || errno == EINPROGRESS;
    ::close(filler);
    break;
  }
}

BusyApp::~BusyApp() {
  for (int filler : fillers_) {
    ::close(filler);
  }
  ::close(listener_);
}

// Closing the fillers first frees their queued slots, so both they and any real client behind them
// become acceptable.
std::optional<std::string> BusyApp::accept_and_answer(const std::string& reply_line,
                                                      std::chrono::milliseconds timeout) {
  const auto deadline = Clock::now() + timeout;
  // The fillers' connections then read as closed at once when accepted.
  for (int filler : fillers_) {
    ::close(filler);
  }
  fillers_.clear();
  // The loop keeps accepting until the deadline; a failed accept simply polls again.
  while (readable_before(listener_, deadline)) {
    const int connection = ::accept(listener_, nullptr, nullptr);
    if (connection < 0) {
      continue;
    }
    std::string line = read_line(connection, deadline);
    // An empty line comes from a filler or from a client that closed without sending a line, so
    // nothing is written and the search goes on.
    if (!line.empty()) {
      write_all(connection, reply_line + "\n");
    }
    ::close(connection);
    if (!line.empty()) {
      return line;
    }
  }
  return std::nullopt;
}

}  // namespace test_support
