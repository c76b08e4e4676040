#pragma once

#include <memory>
#include <mutex>
#include <string_view>

namespace test_support {

// Every line one spawned server was sent and wrote, in the order the test saw them, in a file
// of its own under the folder that VELTU_TRANSCRIPT_DIR names (tests/CMakeLists.txt sets it for
// the end-to-end tests): afterwards tests/interop/check_transcripts.mjs holds each answer to the
// official MCP schema of its revision. A line to the server starts with "> ", one from it with
// "< ". A line is recorded before it is written to the server, so it comes before its answer.
class Transcript {
 public:
  // The recording of a server about to start, or null when the environment asks for none. A
  // file that cannot be made fails the calling test: a missing recording must not pass.
  static std::unique_ptr<Transcript> start_if_asked();
  ~Transcript();
  Transcript(const Transcript&) = delete;
  Transcript& operator=(const Transcript&) = delete;

  void sent(std::string_view text);      // split at line feeds
  void received(std::string_view line);  // one whole line; an unfinished last one is no answer

 private:
  explicit Transcript(int fd) : fd_(fd) {}
  void record(std::string_view prefix, std::string_view line);

  std::mutex mutex_;
  int fd_;
};

}  // namespace test_support
