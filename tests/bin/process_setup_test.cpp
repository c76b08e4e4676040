/*
 * Tests the process set-up helpers by running each case in a forked child, so that closing
 * standard descriptors, ignoring signals, changing limits and redirecting output never touch the
 * test runner itself. Each child body returns a small code: 0 means its checks passed, and each
 * other number names the check that failed. The parent only compares the child's exit status with
 * 0. The helpers covered reopen closed standard streams on /dev/null, ignore broken pipes, raise
 * the soft descriptor limit, move standard output to a private channel with logs on standard
 * error, and decide whether colour is wanted.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spdlog/spdlog.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "bin/veltu_mcp/descriptor_limit.hpp"
#include "bin/veltu_mcp/logging.hpp"
#include "bin/veltu_mcp/standard_streams.hpp"
#include "mcp/log.hpp"

namespace {

// Runs `body` in a child process; its return value is the child's exit status.
int in_child(const std::function<int()>& body) {
  const pid_t child = ::fork();
  // The child leaves through _exit, so atexit handlers and stdio buffers copied from the parent
  // are not run or flushed a second time; only the low 8 bits of the body's int survive as the
  // exit status.
  if (child == 0) {
    ::_exit(body());
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // A normal exit yields the body's code. A child killed by a signal maps to 128 plus the signal
  // number, as shells do, so a crash on SIGSEGV (11) reads 139 and can never pass as 0.
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Matches by device number and character-device type rather than by path, because a descriptor has
// no name to compare; both stat calls must succeed.
bool is_dev_null(int fd) {
  struct stat opened {};
  struct stat null {};
  return ::fstat(fd, &opened) == 0 && ::stat("/dev/null", &null) == 0 &&
         opened.st_rdev == null.st_rdev && S_ISCHR(opened.st_mode);
}

TEST(StandardStreams, ClosedOnesAreReopenedOnDevNull) {
  // The sets cover one, two and all three standard descriptors closed, including a gap where 0 and
  // 2 are closed while 1 stays open.
  const std::vector<std::vector<int>> closed_sets = {{0}, {1}, {2}, {0, 2}, {0, 1, 2}};
  for (const auto& closed : closed_sets) {
    EXPECT_EQ(in_child([&closed] {
                // Descriptor 3 is recorded before anything is closed, so the final check fails
                // only if the helper left 3 open, not if the runner already had it open.
                const bool spare_was_open = ::fcntl(3, F_GETFD) != -1;
                for (int fd : closed) {
                  ::close(fd);
                }
                veltu_mcp::reopen_closed_standard_streams();
                for (int fd : closed) {
                  // Each reopened descriptor must be /dev/null opened read-write, so it serves as
                  // an input stream and as an output stream alike.
                  if (!is_dev_null(fd) || (::fcntl(fd, F_GETFL) & O_ACCMODE) != O_RDWR) {
                    return 1;
                  }
                }
                // No descriptor beyond the three is left open.
                return !spare_was_open && ::fcntl(3, F_GETFD) != -1 ? 2 : 0;
              }),
              0)
        << closed.size() << " closed";
  }
}

TEST(StandardStreams, OpenOnesAreLeftAlone) {
  EXPECT_EQ(in_child([] {
              int fds[2];
              // Standard output is pointed at a pipe's write end. Afterwards it must still be a
              // FIFO, which shows that an open descriptor is not replaced by /dev/null.
              if (::pipe(fds) != 0 || ::dup2(fds[1], 1) != 1) {
                return 1;
              }
              veltu_mcp::reopen_closed_standard_streams();
              struct stat out {};
              ::fstat(1, &out);
              return S_ISFIFO(out.st_mode) ? 0 : 2;
            }),
            0);
}

TEST(StandardStreams, BrokenPipeIsAnErrorNotASignal) {
  EXPECT_EQ(in_child([] {
              // With SIGPIPE ignored, a write to a pipe whose read end is closed returns -1 with
              // EPIPE. Without the helper, the default action kills the child, and in_child would
              // report 128 plus the signal number.
              veltu_mcp::ignore_broken_pipe();
              int fds[2];
              if (::pipe(fds) != 0) {
                return 1;
              }
              ::close(fds[0]);
              const bool failed = ::write(fds[1], "x", 1) == -1 && errno == EPIPE;
              return failed ? 0 : 2;
            }),
            0);
}

TEST(DescriptorLimit, SoftLimitRisesToTheHardOne) {
  EXPECT_EQ(in_child([] {
              rlimit limit{};
              ::getrlimit(RLIMIT_NOFILE, &limit);
              // An unlimited or very small hard limit leaves no room to lower the soft limit to 32
              // and watch it rise, so the case passes without checking.
              if (limit.rlim_max == RLIM_INFINITY || limit.rlim_max < 64) {
                return 0;  // nothing to show here
              }
              limit.rlim_cur = 32;
              if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) {
                return 1;
              }
              // The result must match the soft limit that getrlimit now reports and must exceed
              // the 32 set above. A second call must return the same value.
              const rlim_t raised = veltu_mcp::raise_descriptor_limit();
              ::getrlimit(RLIMIT_NOFILE, &limit);
              if (raised != limit.rlim_cur || raised <= 32) {
                return 2;
              }
              // Once raised it stays where it is.
              return veltu_mcp::raise_descriptor_limit() == raised ? 0 : 3;
            }),
            0);
}

// Everything the descriptor holds once every writer has closed it.
std::string drain(int fd) {
  std::string bytes;
  char chunk[4096];
  ssize_t got;
  // Reads until read returns 0 at end of file, or -1 on error. End of file comes only once every
  // write end, in parent and child, is closed, which is why the parent closes its own write ends
  // before draining.
  while ((got = ::read(fd, chunk, sizeof chunk)) > 0) {
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  return bytes;
}

TEST(StandardStreams, OnlyTheSessionsChannelReachesStandardOutput) {
  int out[2];
  int err[2];
  ASSERT_EQ(::pipe(out), 0);
  ASSERT_EQ(::pipe(err), 0);
  // In the child, the write ends become stdout and stderr, and all four original ends are closed,
  // so the duplicated descriptors are the only writers left.
  const int status = in_child([&] {
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    ::close(out[0]);
    ::close(err[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The returned channel is meant to be the only way to the out pipe. From here on, descriptor 1
    // must carry nothing, so the printf and both log lines have to reach standard error.
    const int channel = veltu_mcp::take_private_stdout();
    // Logged before the log is set up, and written past it: both land on standard error.
    mcp::log()->info("early line");
    std::printf("stray printf\n");
    std::fflush(stdout);
    // Lines logged after installation are checked on the library's logger, whose lines carry the
    // "mcp: " prefix, and on spdlog's default logger.
    veltu_mcp::install_stderr_log(false);
    mcp::log()->info("late line");
    spdlog::default_logger()->info("default line");
    return ::write(channel, "answer\n", 7) == 7 ? 0 : 1;
  });
  ::close(out[1]);
  ::close(err[1]);
  // The pipes are drained only after the child has exited. The child writes a few short lines,
  // small enough to fit in the pipe buffers while it runs.
  const std::string out_text = drain(out[0]);
  const std::string err_text = drain(err[0]);
  ::close(out[0]);
  ::close(err[0]);
  EXPECT_EQ(status, 0);
  // Exactly the answer, with nothing from the logs or printf, must reach standard output.
  EXPECT_EQ(out_text, "answer\n");
  for (const char* expected : {"early line", "stray printf", "mcp: late line", "default line"}) {
    EXPECT_NE(err_text.find(expected), std::string::npos) << expected << " in:\n" << err_text;
  }
}

TEST(Colour, OnUnlessNoColorHoldsNonEmptyUtf8) {
  struct Case {
    const char* no_color;
    bool colour;
  };
  // Each row pairs a NO_COLOR value with the expected flag. Unset and empty keep colour on, while
  // plain text such as "0" or " " turns it off, so the value's meaning plays no part.
  const Case cases[] = {{nullptr, true}, {"", true},     {"1", false},        {"0", false},
                        {"no", false},   {"\xff", true}, {"\xc3\xa9", false}, {" ", false}};
  for (const Case& c : cases) {
    EXPECT_EQ(veltu_mcp::colour_wanted(c.no_color), c.colour)
        << (c.no_color ? c.no_color : "(unset)");
  }
}

}  // namespace
