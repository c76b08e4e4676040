/*
 * Runs a scripted app on a Unix socket in its own temporary directory, serving one request line
 * per connection on a dedicated io_context thread. Each line is logged, then handed to the current
 * Script, which returns a Behaviour: write and close, write and stay connected, never answer, or
 * close at once, optionally delayed or held until release(). Tests read the log and block on a
 * condition variable until enough requests or client-side closes have been seen. The server
 * callback and the thread hold a raw State pointer, which stays valid because the destructor posts
 * stop() to the io thread and joins it before state_ is freed.
 */
#include "support/stand_in_app.hpp"

#include <array>
#include <asio/io_context.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <atomic>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "asio_compat/asio_compat.hpp"
#include "bin/veltu_sample_app/one_line_server.hpp"
#include "support/temp_dir.hpp"

namespace test_support {

namespace {

// With as_tuple, awaited operations hand back their error code as a tuple element instead of
// throwing, so every wait and write below checks it explicitly.
constexpr auto no_throw = asio_compat::as_tuple(asio::use_awaitable);

const char* const default_reply = R"({"isError":false,"kind":"text","message":"ok"})";

// Far beyond any request line the tests send.
constexpr std::size_t max_request_bytes = std::size_t{64} * 1024 * 1024;

}  // namespace

// reply terminates the line with a line feed, while raw sends the bytes exactly as given, which
// lets tests send a reply without a line feed or a partial one.
Behaviour Behaviour::reply(std::string json_line) {
  return Behaviour{Action::write_and_close, std::move(json_line) + "\n", {}};
}
Behaviour Behaviour::raw(std::string bytes) {
  return Behaviour{Action::write_and_close, std::move(bytes), {}};
}
Behaviour Behaviour::reply_and_keep_open(std::string json_line) {
  return Behaviour{Action::write_and_keep_open, std::move(json_line) + "\n", {}};
}
Behaviour Behaviour::never_answer() {
  return Behaviour{Action::never_answer, {}, {}};
}
Behaviour Behaviour::close_at_once() {
  return Behaviour{Action::close_at_once, {}, {}};
}
// These are callable only on temporaries, so they chain onto a factory, as in
// reply(x).after(wait), and hand the modified value back.
Behaviour Behaviour::after(std::chrono::milliseconds wait) && {
  delay = wait;
  return std::move(*this);
}
Behaviour Behaviour::until_released() && {
  held = true;
  return std::move(*this);
}

struct StandInApp::State {
  asio::io_context io{1};
  TempDir dir;
  std::optional<one_line_server::OneLineServer> server;
  std::thread thread;

  // The mutex guards script, log and closed_by_client, and the condition variable is notified
  // whenever the log or the close count grows; released is atomic so release() needs no lock.
  mutable std::mutex mutex;
  mutable std::condition_variable arrived;
  Script script;
  std::vector<std::string> log;
  std::atomic<bool> released{false};
  std::size_t closed_by_client = 0;

  // The script is copied under the lock and run after it is dropped, so the mutex is not held
  // while the script runs. Logging happens before the notify, so a waiter woken here already sees
  // the new count.
  Behaviour behaviour_for(const std::string& line) {
    Script current;
    {
      std::lock_guard lock(mutex);
      log.push_back(line);
      current = script;
    }
    arrived.notify_all();
    return current(line);
  }

  asio::awaitable<void> converse(one_line_server::Connection& c, std::optional<std::string> line) {
    // Without a line there is nothing to log or answer, so the conversation ends without touching
    // the script.
    if (!line) {
      co_return;
    }
    const Behaviour behaviour = behaviour_for(*line);

    // A held behaviour polls the released flag every 5 ms on the connection's timer, and gives up
    // if the wait fails or the socket has been closed, for instance by stop().
    while (behaviour.held && !released.load()) {
      c.timer.expires_after(std::chrono::milliseconds(5));
      auto [wait_ec] = co_await c.timer.async_wait(no_throw);
      if (wait_ec || !c.socket.is_open()) {
        co_return;
      }
    }
    // The delay starts only once any hold is over, so a held and delayed reply waits for both in
    // turn.
    if (behaviour.delay.count() > 0) {
      c.timer.expires_after(behaviour.delay);
      auto [wait_ec] = co_await c.timer.async_wait(no_throw);
      if (wait_ec || !c.socket.is_open()) {
        co_return;
      }
    }
    switch (behaviour.action) {
      case Behaviour::Action::close_at_once:
        co_return;
      // The write's outcome is ignored, and returning ends the conversation.
      case Behaviour::Action::write_and_close: {
        co_await asio::async_write(c.socket, asio::buffer(behaviour.bytes), no_throw);
        co_return;
      }
      case Behaviour::Action::write_and_keep_open: {
        auto [write_ec, written] =
            co_await asio::async_write(c.socket, asio::buffer(behaviour.bytes), no_throw);
        if (write_ec) {
          co_return;
        }
        break;
      }
      // never_answer, like a successful write_and_keep_open, falls through to the read loop and
      // keeps the connection occupied.
      case Behaviour::Action::never_answer:
        break;
    }
    // Stay connected until the peer closes or the stand-in stops; whatever arrives is dropped.
    std::array<char, 1024> sink;
    for (;;) {
      auto [ec, n] = co_await c.socket.async_read_some(asio::buffer(sink), no_throw);
      if (ec) {
        // An open socket here means the error came from the peer's side; when the stop closes the
        // socket, is_open is false and the close is not counted as the client's.
        if (c.socket.is_open()) {  // the client closed it, not the stand-in stopping
          std::lock_guard lock(mutex);
          ++closed_by_client;
        }
        arrived.notify_all();
        co_return;
      }
    }
  }
};

StandInApp::StandInApp() : StandInApp(Script{}) {}

StandInApp::StandInApp(Script script) : state_(std::make_shared<State>()) {
  // An empty script becomes one that answers every line with the default ok text reply.
  if (!script) {
    script = [](const std::string&) { return Behaviour::reply(default_reply); };
  }
  state_->script = std::move(script);
  State* state = state_.get();
  try {
    state->server.emplace(
        state->io, socket_path(),
        [state](one_line_server::Connection& c, std::optional<std::string> line) {
          return state->converse(c, std::move(line));
        },
        max_request_bytes);
  } catch (const std::exception& e) {
    throw std::runtime_error(std::string("stand-in app: cannot listen: ") + e.what());
  }
  // The io_context runs on its own thread for the app's whole lifetime, so every connection is
  // served there while the test thread only takes the mutex.
  state->thread = std::thread([state] { state->io.run(); });
}

StandInApp::~StandInApp() {
  State* state = state_.get();
  // stop() is posted so the server is touched only on its own thread. join then waits for run() to
  // return before state_ can be released.
  asio::post(state->io, [state] { state->server->stop(); });
  state->thread.join();
}

// This affects only lines arriving afterwards, since each conversation copies the script once when
// its line arrives.
void StandInApp::set_script(Script script) {
  std::lock_guard lock(state_->mutex);
  state_->script = std::move(script);
}

void StandInApp::release() {
  state_->released.store(true);
}

void StandInApp::always(Behaviour behaviour) {
  set_script([behaviour = std::move(behaviour)](const std::string&) { return behaviour; });
}

const std::string& StandInApp::dir() const {
  return state_->dir.path();
}
std::string StandInApp::db_path() const {
  return dir() + "/veltu.sqlite";
}
std::string StandInApp::socket_path() const {
  return dir() + "/mcp-bridge.sock";
}

std::vector<std::string> StandInApp::requests() const {
  std::lock_guard lock(state_->mutex);
  return state_->log;
}

// The predicate is checked under the lock before any wait, so requests that arrived earlier count;
// false means the count was not reached within timeout.
bool StandInApp::wait_for_requests(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->arrived.wait_for(lock, timeout, [&] { return state_->log.size() >= count; });
}

bool StandInApp::wait_for_closes(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->arrived.wait_for(lock, timeout, [&] { return state_->closed_by_client >= count; });
}

}  // namespace test_support
