#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <string_view>

namespace test_support {

// A pipe whose ends close with it; tests write one end and read the other, or hand an end to a
// child process. Neither end is inherited by children started meanwhile.
class Pipe {
 public:
  Pipe() {
    int fds[2];
    if (::pipe(fds) == 0) {
      read_end = fds[0];
      write_end = fds[1];
      ::fcntl(read_end, F_SETFD, FD_CLOEXEC);
      ::fcntl(write_end, F_SETFD, FD_CLOEXEC);
    }
  }
  ~Pipe() {
    close_read();
    close_write();
  }
  Pipe(const Pipe&) = delete;
  Pipe& operator=(const Pipe&) = delete;

  bool is_open() const { return read_end >= 0 && write_end >= 0; }

  void close_read() { close_end(read_end); }
  void close_write() { close_end(write_end); }

  // The end, now owned by the caller.
  int take_read() { return take(read_end); }
  int take_write() { return take(write_end); }

  bool write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t wrote = ::write(write_end, bytes.data(), bytes.size());
      if (wrote <= 0) {
        return false;
      }
      bytes.remove_prefix(static_cast<std::size_t>(wrote));
    }
    return true;
  }

  // Everything until the write end is closed.
  std::string read_all() const {
    std::string bytes;
    char chunk[4096];
    for (;;) {
      const ssize_t got = ::read(read_end, chunk, sizeof chunk);
      if (got <= 0) {
        return bytes;
      }
      bytes.append(chunk, static_cast<std::size_t>(got));
    }
  }

  int read_end = -1;
  int write_end = -1;

 private:
  static void close_end(int& fd) {
    if (fd >= 0) {
      ::close(fd);
      fd = -1;
    }
  }
  static int take(int& fd) {
    const int taken = fd;
    fd = -1;
    return taken;
  }
};

}  // namespace test_support
