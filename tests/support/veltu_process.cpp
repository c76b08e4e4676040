/*
 * Runs the server binary as a child with piped standard streams and turns its output into a queue
 * that tests search. The constructor spawns the child and starts two reader threads: one splits
 * standard output into lines in the shared Impl under its mutex, bumping a generation counter and
 * waking waiters; the other collects standard error. take_line serves next_line, next_message and
 * response by removing the first queued line its predicate accepts. pause_stdout and resume_stdout
 * park the output reader through a wake pipe; wait_exit and the destructor close stdin, resume the
 * reader, reap the child and join the threads, in that order.
 */
#include "support/veltu_process.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>
#include <type_traits>

#include "support/pipe.hpp"
#include "support/transcript.hpp"

namespace test_support {
namespace {

void close_fd(int& fd) {
  if (fd >= 0) {
    ::close(fd);
    fd = -1;
  }
}

// Maps a waitpid status to a shell-style number: an exit code as is, death by a signal as 128 plus
// the signal (SIGKILL, 9, gives 137), anything else -1.
int status_of(int wait_status) {
  if (WIFEXITED(wait_status)) {
    return WEXITSTATUS(wait_status);
  }
  return WIFSIGNALED(wait_status) ? 128 + WTERMSIG(wait_status) : -1;
}

}  // namespace

// A notification or a request from the server has neither result nor error, so it never counts as
// an answer, even when the ids match.
bool is_answer_to(const Json& message, const Json& id) {
  return message.is_object() && message.contains("id") && message["id"] == id &&
         (message.contains("result") || message.contains("error"));
}

struct VeltuProcess::Impl {
  pid_t pid = -1;
  std::optional<int> exit_status;
  int stdin_fd = -1;
  int stdout_fd = -1;
  int stderr_fd = -1;
  std::thread stdout_reader;
  std::thread stderr_reader;
  std::int64_t next_id = 1;

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> lines;  // complete stdout lines not yet consumed
  // take_line waits for this to move, which also happens at end of output when no line is added.
  std::uint64_t generation = 0;   // counts additions to `lines`
  bool stdout_ended = false;
  std::string stderr_bytes;
  // The stdout reader parks while paused; `wake` gets it out of its wait for output.
  bool paused = false;
  // Set by the reader while it waits, so that pause_stdout returns only once reading has really
  // stopped.
  bool parked = false;
  Pipe wake;
  std::unique_ptr<Transcript> transcript;  // null unless the environment asks for one

  // Parks the reader while the test holds it paused; false once standard output was closed.
  bool wait_while_paused() {
    std::unique_lock lock(mutex);
    if (!paused) {
      return true;
    }
    parked = true;
    changed.notify_all();
    changed.wait(lock, [this] { return !paused; });
    parked = false;
    // close_stdout sets stdout_fd to -1 while the reader is parked, so a resumed reader finds -1
    // here and ends.
    return stdout_fd >= 0;
  }

  void read_stdout() {
    std::string partial;
    char chunk[65536];
    for (;;) {
      if (!wait_while_paused()) {
        std::lock_guard lock(mutex);
        stdout_ended = true;
        ++generation;
        changed.notify_all();
        return;
      }
      // Blocks without a time-out until there is output or a wake byte; a wake byte or a failed
      // poll goes back to the pause check, which is how pause_stdout reaches a reader blocked
      // here.
      pollfd ready[2] = {{stdout_fd, POLLIN, 0}, {wake.read_end, POLLIN, 0}};
      if (::poll(ready, 2, -1) < 0 || ready[1].revents != 0) {
        char drained;
        if (ready[1].revents != 0) {
          (void)::read(wake.read_end, &drained, 1);
        }
        continue;
      }
      // The mutex is not held during the read, so waiting on the child never blocks take_line.
      const ssize_t got = ::read(stdout_fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      std::lock_guard lock(mutex);
      // Zero is end of output and a negative result an error; both end the reader.
      if (got <= 0) {
        if (!partial.empty()) {
          lines.push_back(std::move(partial));  // an unfinished last line is shown as well
        }
        stdout_ended = true;
        ++generation;
        changed.notify_all();
        return;
      }
      partial.append(chunk, static_cast<std::size_t>(got));
      std::size_t start = 0;
      // e.g. partial "a\nb\nc" queues "a" and "b", and "c" stays in partial for the next chunk.
      for (auto feed = partial.find('\n'); feed != std::string::npos;
           feed = partial.find('\n', start)) {
        lines.push_back(partial.substr(start, feed - start));
        // Only complete lines reach the transcript; the unfinished last line queued at end of
        // output is not recorded.
        if (transcript) {
          transcript->received(lines.back());
        }
        start = feed + 1;
      }
      partial.erase(0, start);
      ++generation;
      changed.notify_all();
    }
  }

  void read_stderr() {
    char chunk[4096];
    for (;;) {
      // No pause handling here, so a paused standard output never stalls the reading of standard
      // error.
      const ssize_t got = ::read(stderr_fd, chunk, sizeof chunk);
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        return;
      }
      std::lock_guard lock(mutex);
      stderr_bytes.append(chunk, static_cast<std::size_t>(got));
    }
  }

  // The first kept line that `take` accepts, removed; waits for more lines until the deadline.
  template <class Take>
  std::invoke_result_t<Take, const std::string&> take_line(std::chrono::milliseconds timeout,
                                                           Take take) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock lock(mutex);
    for (;;) {
      // Lines the predicate rejects stay queued in order, so response can pass over other answers
      // that a later call still finds.
      for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (auto message = take(*it)) {
          lines.erase(it);
          return message;
        }
      }
      // The scan above runs before this check, so lines queued before the end are still offered
      // once before giving up.
      if (stdout_ended) {
        return std::nullopt;
      }
      const auto seen = generation;
      // The deadline is absolute, so repeated wake-ups do not lengthen the wait; only a change of
      // generation rescans.
      if (!changed.wait_until(lock, deadline, [&] { return generation != seen; })) {
        return std::nullopt;
      }
    }
  }

  // Polls with WNOHANG every 5 ms until the deadline, then kills the child and waits for it; the
  // cached status makes a second call return at once.
  void reap(std::chrono::milliseconds timeout) {
    if (pid <= 0 || exit_status) {
      return;
    }
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    int wait_status = 0;
    for (;;) {
      const pid_t done = ::waitpid(pid, &wait_status, WNOHANG);
      if (done == pid) {
        exit_status = status_of(wait_status);
        return;
      }
      // Any error other than EINTR, such as a child already reaped elsewhere, is stored as -1.
      if (done < 0 && errno != EINTR) {
        exit_status = -1;
        return;
      }
      if (std::chrono::steady_clock::now() >= deadline) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &wait_status, 0);
        exit_status = -1;
        return;
      }
      std::this_thread::sleep_for(5ms);
    }
  }

  void join_readers() {
    if (stdout_reader.joinable()) {
      stdout_reader.join();
    }
    if (stderr_reader.joinable()) {
      stderr_reader.join();
    }
  }
};

VeltuProcess::VeltuProcess(const std::vector<std::string>& args,
                           const std::map<std::string, std::string>& env,
                           std::optional<int> descriptor_limit)
    : impl_(std::make_unique<Impl>()) {
  // The child may be gone when the test writes to it.
  ::signal(SIGPIPE, SIG_IGN);

  Pipe in;
  Pipe out;
  Pipe err;
  // The wake pipe belongs to Impl and is checked as well; on any failure no child is started and
  // pid stays -1.
  if (!in.is_open() || !out.is_open() || !err.is_open() || !impl_->wake.is_open()) {
    ADD_FAILURE() << "pipe: " << std::strerror(errno);
    return;
  }

  // posix_spawn runs argv[0] as a path, without a PATH search.
  std::vector<std::string> argv_strings = {VELTU_MCP_BINARY};
  if (descriptor_limit) {
    // ulimit without -S or -H sets both; exec keeps the process, so `pid` is the server's.
    argv_strings = {"/bin/sh",
                    "-c",
                    R"(ulimit -n "$1" && shift && exec "$@")",
                    "sh",
                    std::to_string(*descriptor_limit),
                    VELTU_MCP_BINARY};
  }
  // With a limit of 64 and args {"--db", "x"}, sh sees $0 "sh" and $1 "64", and after shift execs
  // the binary with --db x.
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  std::vector<char*> argv;
  argv.reserve(argv_strings.size() + 1);
  // argv points into argv_strings, which must stay alive until the spawn call returns.
  for (auto& arg : argv_strings) {
    argv.push_back(arg.data());
  }
  argv.push_back(nullptr);
  std::vector<std::string> env_strings;
  env_strings.reserve(env.size());
  // These pairs alone make up the child's environment.
  for (const auto& [name, value] : env) {
    env_strings.emplace_back(name).append("=").append(value);
  }
  std::vector<char*> envp;
  envp.reserve(env_strings.size() + 1);
  for (auto& entry : env_strings) {
    envp.push_back(entry.data());
  }
  envp.push_back(nullptr);

  // Opened before spawning, so the file exists before the first line is sent.
  impl_->transcript = Transcript::start_if_asked();
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The dup2 actions run in the child only; the parent's descriptors keep their numbers.
  posix_spawn_file_actions_adddup2(&actions, in.read_end, STDIN_FILENO);
  posix_spawn_file_actions_adddup2(&actions, out.write_end, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(&actions, err.write_end, STDERR_FILENO);
  const int spawned =
      ::posix_spawn(&impl_->pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);

  // The parent closes its copies of the child's ends, so that it sees end of output once the child
  // exits and the child sees end of input when stdin_fd is closed.
  in.close_read();
  out.close_write();
  err.close_write();
  impl_->stdin_fd = in.take_write();
  impl_->stdout_fd = out.take_read();
  impl_->stderr_fd = err.take_read();
  // posix_spawn returns its error number instead of setting errno; stdout_ended is set so that
  // every take_line returns at once.
  if (spawned != 0) {
    impl_->pid = -1;
    ADD_FAILURE() << "posix_spawn " << argv[0] << ": " << std::strerror(spawned);
    close_fd(impl_->stdin_fd);
    close_fd(impl_->stdout_fd);
    close_fd(impl_->stderr_fd);
    impl_->stdout_ended = true;
    return;
  }
  // The threads hold the raw Impl pointer; the destructor joins them before impl_ is destroyed.
  impl_->stdout_reader = std::thread([impl = impl_.get()] { impl->read_stdout(); });
  impl_->stderr_reader = std::thread([impl = impl_.get()] { impl->read_stderr(); });
}

VeltuProcess::~VeltuProcess() {
  // A child that wait_exit has not reaped is killed at once after its input is closed.
  close_stdin();
  if (impl_->pid > 0 && !impl_->exit_status) {
    ::kill(impl_->pid, SIGKILL);
    impl_->reap(10s);
  }
  // A parked reader would never see end of output, so it is resumed before the join.
  resume_stdout();
  impl_->join_readers();
  close_fd(impl_->stdout_fd);
  close_fd(impl_->stderr_fd);
}

void VeltuProcess::send_line(const std::string& line) {
  if (impl_->stdin_fd < 0) {
    return;
  }
  if (impl_->transcript) {
    impl_->transcript->sent(line);
  }
  // The line is not checked for line feeds, so any inside it reach the server as separate lines.
  const std::string bytes = line + "\n";
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t wrote = ::write(impl_->stdin_fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) {
      continue;
    }
    if (wrote <= 0) {
      return;  // the child is gone; what it missed shows in its answers
    }
    done += static_cast<std::size_t>(wrote);
  }
}

void VeltuProcess::send(const Json& message) {
  send_line(message.dump());
}

void VeltuProcess::close_stdin() {
  close_fd(impl_->stdin_fd);
}

// The wake byte makes a reader blocked in poll return; the wait then ends once it has parked or
// output has ended, and a call while already paused returns at once.
void VeltuProcess::pause_stdout() {
  std::unique_lock lock(impl_->mutex);
  if (impl_->stdout_ended || impl_->paused) {
    return;
  }
  impl_->paused = true;
  (void)::write(impl_->wake.write_end, "x", 1);
  impl_->changed.wait(lock, [this] { return impl_->parked || impl_->stdout_ended; });
}

void VeltuProcess::resume_stdout() {
  std::lock_guard lock(impl_->mutex);
  impl_->paused = false;
  impl_->changed.notify_all();
}

// Pausing first ensures the reader is neither in poll nor in read on the descriptor being closed.
void VeltuProcess::close_stdout() {
  pause_stdout();
  {
    std::lock_guard lock(impl_->mutex);
    close_fd(impl_->stdout_fd);
  }
  resume_stdout();
}

// Every line is accepted, so this removes the oldest queued line.
std::optional<std::string> VeltuProcess::next_line(std::chrono::milliseconds timeout) {
  return impl_->take_line(
      timeout, [](const std::string& line) -> std::optional<std::string> { return line; });
}

std::optional<Json> VeltuProcess::next_message(std::chrono::milliseconds timeout) {
  return impl_->take_line(timeout, [](const std::string& line) -> std::optional<Json> {
    // A line that is not JSON fails the test but is still consumed, returned as a null Json rather
    // than nullopt.
    Json message = Json::parse(line, nullptr, false);
    if (message.is_discarded()) {
      ADD_FAILURE() << "standard output line is not JSON: " << line;
      return Json();
    }
    return message;
  });
}

std::optional<Json> VeltuProcess::response(const Json& id, std::chrono::milliseconds timeout) {
  // Lines that do not parse, and messages that answer other ids, stay queued.
  return impl_->take_line(timeout, [&id](const std::string& line) -> std::optional<Json> {
    Json message = Json::parse(line, nullptr, false);
    if (!message.is_discarded() && is_answer_to(message, id)) {
      return message;
    }
    return std::nullopt;
  });
}

Json VeltuProcess::request(const std::string& method, const Json& params,
                           std::chrono::milliseconds timeout) {
  // Ids count up from 1 for each process and are not reused.
  const Json id = impl_->next_id++;
  send({{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
  auto answer = response(id, timeout);
  if (!answer) {
    ADD_FAILURE() << "no answer to " << method << " (id " << id << ") within " << timeout.count()
                  << " ms; stderr:\n"
                  << stderr_text();
    return Json();
  }
  return std::move(*answer);
}

Json VeltuProcess::handshake(const Json& client_info, const std::string& protocol_version) {
  Json answer = request("initialize", {{"protocolVersion", protocol_version},
                                       {"capabilities", Json::object()},
                                       {"clientInfo", client_info}});
  // The notification has no id, so no answer is awaited.
  send({{"jsonrpc", "2.0"}, {"method", "notifications/initialized"}});
  return answer;
}

// Resuming first lets a paused reader see end of output, so join_readers can return.
int VeltuProcess::wait_exit(std::chrono::milliseconds timeout) {
  close_stdin();
  resume_stdout();
  impl_->reap(timeout);
  impl_->join_readers();
  return impl_->exit_status.value_or(-1);
}

std::string VeltuProcess::stderr_text() {
  std::lock_guard lock(impl_->mutex);
  return impl_->stderr_bytes;
}

// Returns a copy; the queued lines stay in place.
std::vector<std::string> VeltuProcess::remaining_stdout_lines() {
  std::lock_guard lock(impl_->mutex);
  return {impl_->lines.begin(), impl_->lines.end()};
}

}  // namespace test_support
