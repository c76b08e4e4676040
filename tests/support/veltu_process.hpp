#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "support/patience.hpp"

namespace test_support {

using Json = nlohmann::json;
using namespace std::chrono_literals;

// Whether `message` is the answer (a result or an error) to the request with this id.
bool is_answer_to(const Json& message, const Json& id);

// The built veltu-mcp as a child process with pipes for its three standard streams and exactly
// the environment given (nothing is inherited). Answers are matched by id: they may arrive out
// of order, and lines read while looking for one id are kept for later. Every line in and out
// is recorded when the environment asks for it (support/transcript.hpp).
class VeltuProcess {
 public:
  // With `descriptor_limit`, the child's soft and hard limits on open descriptors are set to it
  // before the server starts (by /bin/sh, which then runs the server in its place).
  explicit VeltuProcess(const std::vector<std::string>& args = {},
                        const std::map<std::string, std::string>& env = {{"HOME", "/nonexistent"}},
                        std::optional<int> descriptor_limit = std::nullopt);
  ~VeltuProcess();  // kills the child if it still runs
  VeltuProcess(const VeltuProcess&) = delete;
  VeltuProcess& operator=(const VeltuProcess&) = delete;

  void send_line(const std::string& line);  // a line feed is added
  void send(const Json& message);
  void close_stdin();

  // A client that stops reading standard output and, later, starts again; or goes away.
  void pause_stdout();
  void resume_stdout();
  void close_stdout();

  // The next line of standard output as written, without its line feed; nullopt on time-out or
  // end of output.
  std::optional<std::string> next_line(std::chrono::milliseconds timeout = patience);
  // The next line of standard output, parsed; nullopt on time-out or end of output.
  std::optional<Json> next_message(std::chrono::milliseconds timeout = patience);
  // The answer whose "id" equals `id`; nullopt on time-out or end of output.
  std::optional<Json> response(const Json& id, std::chrono::milliseconds timeout = patience);
  // Sends a request with a fresh integer id and waits for its answer.
  Json request(const std::string& method, const Json& params = Json::object(),
               std::chrono::milliseconds timeout = patience);

  // initialize (client "e2e-client" version "1.0.0" unless given) and notifications/initialized;
  // returns the initialize answer.
  Json handshake(const Json& client_info = {{"name", "e2e-client"}, {"version", "1.0.0"}},
                 const std::string& protocol_version = "2025-06-18");

  // Closes standard input if still open and waits for the exit; the exit status, or -1 when
  // the child did not end in time (it is killed then).
  int wait_exit(std::chrono::milliseconds timeout = patience);
  // Everything the child wrote on standard error so far (complete after wait_exit).
  std::string stderr_text();
  // Lines of standard output not yet consumed (complete after wait_exit).
  std::vector<std::string> remaining_stdout_lines();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace test_support
