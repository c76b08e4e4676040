#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// An app too busy to accept: it listens on "mcp-bridge.sock" in `dir` and does not accept,
// and its listen backlog is filled by connections of its own, so that the system keeps every
// further connection pending. Works on the calling thread; one exchange at a time.
class BusyApp {
 public:
  explicit BusyApp(const std::string& dir);
  ~BusyApp();
  BusyApp(const BusyApp&) = delete;
  BusyApp& operator=(const BusyApp&) = delete;

  // False where the system refuses a connection to a full backlog instead of keeping it
  // pending; the tests that need a pending connection are skipped there.
  bool keeps_connections_pending() const { return keeps_pending_; }

  // Makes room and accepts until a connection brings a request line, then answers it with
  // `reply_line` and a line feed and closes. The request line without its line feed; nullopt
  // when none came within `timeout`.
  std::optional<std::string> accept_and_answer(const std::string& reply_line,
                                               std::chrono::milliseconds timeout);

 private:
  int listener_ = -1;
  std::vector<int> fillers_;  // our own connections that fill the backlog
  bool keeps_pending_ = false;
};

}  // namespace test_support
