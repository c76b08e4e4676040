/*
 * Records a spawned server's traffic line by line into a file of its own, one file per server
 * started, when the environment names a folder. start_if_asked builds a name from the cleaned test
 * name, the process id and a counter shared by every call in the process, then opens that file for
 * appending. sent splits client text at line feeds and received takes one line; both pass each
 * line to record, which writes prefix, line and a line feed under the mutex.
 */
#include "support/transcript.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

namespace test_support {
namespace {

// The running test's full name, kept to characters safe in a file name.
std::string test_name() {
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test gtest gives null, hence the fallback; e.g. suite "Tools" and test
  // "Lists all" become "Tools.Lists_all" after the loop below.
  std::string name = info == nullptr ? std::string("outside-a-test")
                                     : std::string(info->test_suite_name()) + "." + info->name();
  for (char& c : name) {
    const bool safe = std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-';
    c = safe ? c : '_';
  }
  return name;
}

}  // namespace

std::unique_ptr<Transcript> Transcript::start_if_asked() {
  // An unset variable and an empty one both mean no recording.
  const char* dir = ::getenv("VELTU_TRANSCRIPT_DIR");
  if (dir == nullptr || *dir == '\0') {
    return nullptr;
  }
  // Test processes run side by side, and one test may start several servers.
  static std::atomic<int> started = 0;
  // e.g. folder "/tmp/t", test "A.b", pid 42 and the third server of the process give
  // "/tmp/t/A.b.42.3.transcript".
  const std::string path = std::string(dir) + "/" + test_name() + "." + std::to_string(::getpid()) +
                           "." + std::to_string(++started) + ".transcript";
  std::error_code ignored;
  // A failure here is ignored, because open below reports a folder that still does not exist.
  std::filesystem::create_directories(dir, ignored);
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) {
    ADD_FAILURE() << "cannot record the server's lines in " << path << ": " << std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<Transcript>(new Transcript(fd));
}

Transcript::~Transcript() {
  ::close(fd_);
}

void Transcript::sent(std::string_view text) {
  // e.g. "a\nb\n" records "> a" and "> b" and skips the empty remainder, while "a\n\nb" also
  // records an empty "> " line between them.
  for (auto feed = text.find('\n'); feed != std::string_view::npos; feed = text.find('\n')) {
    record("> ", text.substr(0, feed));
    text.remove_prefix(feed + 1);
  }
  if (!text.empty()) {
    record("> ", text);
  }
}

void Transcript::received(std::string_view line) {
  record("< ", line);
}

void Transcript::record(std::string_view prefix, std::string_view line) {
  std::string entry;
  entry.reserve(prefix.size() + line.size() + 1);
  entry.append(prefix).append(line).append("\n");
  std::lock_guard lock(mutex_);
  // One write per line, so that a test that crashes leaves every line before it.
  std::size_t done = 0;
  // Loops over short writes and retries on EINTR; any other failure, or a zero write, fails the
  // test and drops the rest of this line.
  while (done < entry.size()) {
    const ssize_t wrote = ::write(fd_, entry.data() + done, entry.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      ADD_FAILURE() << "cannot record a line of the server's transcript: " << std::strerror(errno);
      return;
    }
    done += static_cast<std::size_t>(wrote);
  }
}

}  // namespace test_support
