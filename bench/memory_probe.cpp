// The memory the built binary holds under clients and apps that misbehave: many calls in
// flight on an app that never answers, a client that sends pings and never reads the answers,
// and one very long request line. Prints each figure beside its limit; exit status 1 when one
// is over.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/stand_in_app.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;

// Divisors for the reports: mb gives decimal megabytes and mib binary mebibytes, so 6,000,000
// bytes reads as 6.0 MB but about 5.7 MiB.
constexpr double mb = 1e6;
constexpr double mib = 1024.0 * 1024.0;

// The server as a child process with pipes on standard input and output.
class Server {
 public:
  // Spawns the binary with stdin fed from one pipe and stdout read from another, stderr sent to
  // /dev/null, and an environment that holds only HOME, pointed at a fresh temporary directory.
  // The child closes the parent's pipe ends, so closing in_ here is the server's end of input.
  explicit Server(const std::string& db_path) {
    int in[2];
    int out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) {
      throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::string binary = VELTU_MCP_BINARY;
    std::string db_switch = "--db";
    std::string db = db_path;
    char* argv[] = {binary.data(), db_switch.data(), db.data(), nullptr};
    std::string home = "HOME=" + home_.path();
    char* envp[] = {home.data(), nullptr};
    // posix_spawn returns an error number instead of setting errno; any nonzero result means no
    // child was started.
    if (::posix_spawn(&pid_, binary.c_str(), &actions, nullptr, argv, envp) != 0) {
      throw std::runtime_error("cannot start " + binary);
    }
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    // The parent keeps the write end of the server's input and the read end of its output.
    in_ = in[1];
    out_ = out[0];
  }

  // Closes the server's input first, then kills and reaps the child so no zombie remains; in_ is
  // -1 when close_input already ran.
  ~Server() {
    if (in_ >= 0) {
      ::close(in_);
    }
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    ::close(out_);
  }

  // Returns only when every byte is written, continuing after short writes. EAGAIN arises only
  // while the descriptor is non-blocking and waits for room; EINTR retries; any other failure
  // throws.
  void write_all(std::string_view bytes) const {
    while (!bytes.empty()) {
      const ssize_t wrote = ::write(in_, bytes.data(), bytes.size());
      if (wrote > 0) {
        bytes.remove_prefix(static_cast<std::size_t>(wrote));
      } else if (errno == EAGAIN) {
        pollfd room{in_, POLLOUT, 0};
        ::poll(&room, 1, -1);
      } else if (errno != EINTR) {
        throw std::runtime_error("the server stopped reading for good");
      }
    }
  }

  // Writes what fits within `patience`; the number of bytes written.
  std::size_t write_until_stalled(std::string_view bytes, std::chrono::milliseconds patience) {
    ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) | O_NONBLOCK);
    std::size_t done = 0;
    while (done < bytes.size()) {
      const ssize_t wrote = ::write(in_, bytes.data() + done, bytes.size() - done);
      if (wrote > 0) {
        done += static_cast<std::size_t>(wrote);
        continue;
      }
      // A write that took nothing, such as EAGAIN on a full pipe, waits up to patience for room; a
      // timeout ends the loop with the count so far.
      pollfd room{in_, POLLOUT, 0};
      if (::poll(&room, 1, static_cast<int>(patience.count())) == 0) {
        break;
      }
    }
    ::fcntl(in_, F_SETFL, ::fcntl(in_, F_GETFL) & ~O_NONBLOCK);
    // The descriptor is blocking again here, so later write_all calls wait normally.
    return done;
  }

  // Returns the next line without its newline and keeps any surplus in pending_ for the next call;
  // throws when output ends before a newline.
  std::string read_line() {
    for (;;) {
      if (auto feed = pending_.find('\n'); feed != std::string::npos) {
        std::string line = pending_.substr(0, feed);
        pending_.erase(0, feed + 1);
        return line;
      }
      char chunk[65536];
      const ssize_t got = ::read(out_, chunk, sizeof chunk);
      if (got <= 0) {
        throw std::runtime_error("the server's output ended");
      }
      pending_.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // Counts answer lines until `count` have come.
  void read_lines(std::size_t count) {
    // Newlines already buffered by read_line count first. The bytes read here are counted and then
    // dropped rather than kept, so read_line must not follow this call.
    std::size_t seen = 0;
    for (char c : pending_) {
      seen += c == '\n';
    }
    pending_.clear();
    // A 1 MiB buffer that is reused and holds no answers, so counting two million of them costs
    // the probe no memory.
    std::vector<char> chunk(1 << 20);
    while (seen < count) {
      const ssize_t got = ::read(out_, chunk.data(), chunk.size());
      if (got <= 0) {
        throw std::runtime_error("the server's output ended early");
      }
      for (ssize_t i = 0; i < got; ++i) {
        seen += chunk[static_cast<std::size_t>(i)] == '\n';
      }
    }
  }

  // Sends initialize and the initialized notification in one write, then reads the single answer,
  // the one to initialize.
  void handshake() {
    write_all(
        R"({"jsonrpc":"2.0","id":"init","method":"initialize","params":{"protocolVersion":"2025-06-18","capabilities":{},"clientInfo":{"name":"probe","version":"1"}}})"
        "\n"
        R"({"jsonrpc":"2.0","method":"notifications/initialized"})"
        "\n");
    read_line();
  }

  void ping(int id) {
    write_all(R"({"jsonrpc":"2.0","method":"ping","id":)" + std::to_string(id) + "}\n");
    read_line();
  }

  // A figure from /proc/PID/status, in bytes.
  double status_bytes(const std::string& field) const {
    std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
    std::string name;
    while (status >> name) {
      if (name == field + ":") {
        double kib = 0;
        status >> kib;
        return kib * 1024;
      }
      std::getline(status, name);
    }
    return 0;
  }

  void close_input() {
    ::close(in_);
    // Marks the descriptor closed so the destructor does not close it again.
    in_ = -1;
  }

 private:
  // Constructed before the constructor body runs, so its path is ready for HOME.
  test_support::TempDir home_;
  pid_t pid_ = -1;
  int in_ = -1;
  int out_ = -1;
  std::string pending_;
};

// One newline-terminated tools/call request, such as id 1001 calling get-meeting with
// {"meeting_id":"1"}.
std::string call_line(int id, const std::string& tool, const Json& arguments) {
  return Json{{"jsonrpc", "2.0"},
              {"id", id},
              {"method", "tools/call"},
              {"params", {{"name", tool}, {"arguments", arguments}}}}
             .dump() +
         "\n";
}

// Prints one aligned row and returns whether value is at most limit; a value equal to the limit
// passes.
bool report(const char* what, double value, const char* unit, double limit) {
  const bool within = value <= limit;
  std::printf("%-48s %10.1f %-4s (limit %.1f) %s\n", what, value, unit, limit,
              within ? "ok" : "OVER");
  return within;
}

bool calls_in_flight_on_a_silent_app() {
  constexpr int calls = 1000;
  test_support::StandInApp app;
  app.always(test_support::Behaviour::never_answer());
  Server server(app.db_path());
  server.handshake();
  // The baseline is taken only after the server has handled requests.
  for (int id = 1; id <= 100; ++id) {
    server.ping(id);
  }
  const double before = server.status_bytes("VmRSS");
  std::string lines;
  // Ids 1001 to 2000 keep the calls apart from the pings' ids 1 to 100.
  for (int id = 1; id <= calls; ++id) {
    lines += call_line(1000 + id, "get-meeting", {{"meeting_id", std::to_string(id)}});
  }
  server.write_all(lines);
  // Waiting until the app has seen every call means each is in flight when RSS is measured, since
  // none is answered.
  if (!app.wait_for_requests(calls, 30s)) {
    std::printf("the app saw only %zu of %d calls\n", app.requests().size(), calls);
    return false;
  }
  std::this_thread::sleep_for(100ms);
  const double growth = server.status_bytes("VmRSS") - before;
  return report("growth with 1000 calls in flight on a silent app", growth / mb, "MB", 6);
}

bool pings_to_a_client_that_never_reads() {
  constexpr int pings = 2'000'000;
  test_support::TempDir data;
  Server server(data.path() + "/veltu.sqlite");
  server.handshake();
  std::string lines;
  // Each line is about 45 bytes, so this is roughly 90 MB of pings.
  for (int id = 1; id <= pings; ++id) {
    lines += R"({"jsonrpc":"2.0","method":"ping","id":)" + std::to_string(id) + "}\n";
  }
  // Nothing reads the server's answers yet; writing stops once no room appears for 2 s, and taken
  // is what the server accepted by then.
  const std::size_t taken = server.write_until_stalled(lines, 2000ms);
  // VmHWM is the peak resident size so far, so it keeps growth from the stall even if memory falls
  // later.
  const double stalled_peak = server.status_bytes("VmHWM");
  std::printf("the server stopped reading after %.1f MB of %.1f MB of pings\n",
              static_cast<double>(taken) / mb, static_cast<double>(lines.size()) / mb);
  // Then the client reads again, and every ping is answered.
  std::thread reader([&server] { server.read_lines(pings); });
  // The reader runs before the rest is written; otherwise both sides would block on full pipes.
  server.write_all(std::string_view(lines).substr(taken));
  reader.join();
  const double peak = server.status_bytes("VmHWM");
  server.close_input();
  // The larger peak, in MiB, is checked against 64.
  return report("peak RSS, 2 million pings never read", std::max(stalled_peak, peak) / mib, "MiB",
                64);
}

bool one_long_request_line() {
  constexpr std::size_t summary_bytes = 60'000'000;
  test_support::StandInApp app;
  Server server(app.db_path());
  server.handshake();
  server.ping(1);
  const double before = server.status_bytes("VmHWM");
  // The summary alone is 60,000,000 bytes; the envelope adds a little.
  const std::string line = call_line(
      2, "update-summary", {{"meeting_id", "m"}, {"summary", std::string(summary_bytes, 's')}});
  server.write_all(line);
  // The single answer shows that the server has finished with the line.
  server.read_line();
  const double peak = server.status_bytes("VmHWM");
  // Peak growth as a multiple of the line length: a rise of 150 MB over a 60 MB line reports 2.5,
  // within 3.5.
  return report("peak RSS growth over one 60 MB line, in lines",
                (peak - before) / static_cast<double>(line.size()), "x", 3.5);
}

}  // namespace

int main() {
  bool within = true;
  for (const auto& probe : std::vector<std::function<bool()>>{calls_in_flight_on_a_silent_app,
                                                              pings_to_a_client_that_never_reads,
                                                              one_long_request_line}) {
    try {
      // probe() is called before && so every probe runs after a failure, and a single false keeps
      // within false.
      within = probe() && within;
    } catch (const std::exception& error) {
      // A probe that throws counts as over the limit.
      std::printf("probe failed: %s\n", error.what());
      within = false;
    }
  }
  return within ? 0 : 1;
}
