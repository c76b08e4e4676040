#include "mcp/session.hpp"

#include <asio/co_spawn.hpp>
#include <asio/strand.hpp>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

#include "mcp/answer.hpp"
#include "mcp/handshake.hpp"
#include "mcp/line_writer.hpp"
#include "mcp/log.hpp"

namespace mcp {

struct Session::State {
  State(Handler& handler, asio::thread_pool& pool, int in_fd, int out_fd, SessionLimits limits)
      : handler(handler),
        pool(pool),
        reader(in_fd, limits.max_line_bytes),
        writer(out_fd),
        limits(limits) {}

  Handler& handler;
  asio::thread_pool& pool;
  LineReader reader;
  LineWriter writer;
  SessionLimits limits;

  std::mutex mutex;
  std::condition_variable idle;
  std::size_t running = 0;

  Handshake handshake;  // used by the one thread reading at a time
  std::thread input_thread;
  std::optional<SessionFailure> failure;  // written by the input thread before it ends
};

namespace {

using State = Session::State;

failure::TransportError read_failure(const std::error_code& error) {
  return failure::TransportError{error.message(), "reading standard input"};
}

void log_initialized(const Handshake& handshake) {
  const std::optional<ClientInfo>& client = handshake.client();
  log().info("session initialized: client {} {}, protocol {}", client ? client->name : "(unknown)",
             client && client->version ? *client->version : "(unknown)",
             handshake.protocol_version());
}

JsonRpcError internal_error(std::string message) {
  return JsonRpcError{error_code::internal_error, std::move(message), std::nullopt};
}

asio::awaitable<Json> answer_of(Handler& handler, Request request, Era era) {
  Result<Json> result = co_await handler.handle_request(std::move(request.method),
                                                        std::move(request.params), std::move(era));
  if (!result) {
    co_return error_answer(std::move(request.id), result.error());
  }
  co_return success_answer(std::move(request.id), std::move(*result));
}

// The task edge: whatever a request throws becomes its -32603 answer.
asio::awaitable<void> serve_request(State& state, Request request, Era era) {
  Json id = request.id;
  Json answer;
  try {
    answer = co_await answer_of(state.handler, std::move(request), std::move(era));
  } catch (const std::exception& error) {
    answer =
        error_answer(std::move(id), internal_error(std::string("Internal error: ") + error.what()));
  } catch (...) {
    answer = error_answer(std::move(id), internal_error("Internal error"));
  }
  state.writer.write_line(to_line(answer));
}

void finish_request(State& state) {
  std::lock_guard lock(state.mutex);
  --state.running;
  state.idle.notify_all();
}

void dispatch(State& state, Request request, Era era) {
  {
    std::lock_guard lock(state.mutex);
    ++state.running;
  }
  Json id = request.id;
  try {
    asio::co_spawn(asio::make_strand(state.pool),
                   serve_request(state, std::move(request), std::move(era)),
                   [&state](std::exception_ptr escaped) {
                     if (escaped) {
                       log().error("a request task ended with an exception");
                     }
                     finish_request(state);
                   });
  } catch (const std::exception& error) {
    // The task could not even be started; its request is answered all the same.
    finish_request(state);
    state.writer.write_line(to_line(error_answer(
        std::move(id), internal_error(std::string("Internal error: ") + error.what()))));
  }
}

void deliver(State& state, const Notification& notification) {
  try {
    state.handler.handle_notification(notification.method, notification.params);
  } catch (const std::exception& error) {
    log().warn("notification {} failed: {}", notification.method, error.what());
  }
}

HandshakeStep describe_server(State& state, const handshake_step::CallInitialize& call) {
  Result<Json> description = state.handler.initialize(call.client);
  return description ? state.handshake.on_server_description(std::move(*description))
                     : state.handshake.on_initialize_failed(std::move(description.error().message));
}

enum class Stop { end_of_input, established };

// The one read-and-act loop of a session: reads messages and does what the handshake makes
// of each, until input ends, the session fails, or (when asked) the handshake is complete.
tl::expected<Stop, SessionFailure> run_messages(State& state, bool until_established) {
  for (;;) {
    auto event = state.reader.next();
    if (!event) {
      return tl::unexpected(read_failure(event.error()));
    }
    if (std::holds_alternative<EndOfInput>(*event)) {
      if (auto failure = state.handshake.on_end_of_input()) {
        return tl::unexpected(std::move(*failure));
      }
      return Stop::end_of_input;
    }
    if (std::holds_alternative<OversizedLine>(*event)) {
      state.writer.write_line(to_line(oversized_line(state.limits.max_line_bytes).answer));
      continue;
    }
    auto message = classify_line(std::get<Line>(*event).text, state.limits.max_nesting_depth);
    if (!message) {
      continue;
    }
    HandshakeStep step = state.handshake.on_message(std::move(*message));
    if (auto* call = std::get_if<handshake_step::CallInitialize>(&step)) {
      step = describe_server(state, *call);
    }
    if (auto* answer = std::get_if<handshake_step::Answer>(&step)) {
      state.writer.write_line(to_line(answer->message));
    } else if (auto* dispatched = std::get_if<handshake_step::Dispatch>(&step)) {
      dispatch(state, std::move(dispatched->request), std::move(dispatched->era));
    } else if (auto* delivered = std::get_if<handshake_step::Deliver>(&step)) {
      deliver(state, delivered->notification);
    } else if (std::holds_alternative<handshake_step::Established>(step)) {
      log_initialized(state.handshake);
      if (until_established) {
        return Stop::established;
      }
    } else if (auto* abort = std::get_if<handshake_step::Abort>(&step)) {
      if (abort->answer) {
        state.writer.write_line(to_line(*abort->answer));
      }
      return tl::unexpected(std::move(abort->failure));
    }
  }
}

// The input thread once the handshake is complete.
void read_requests(State& state) {
  try {
    if (auto ended = run_messages(state, false); !ended) {
      state.failure = std::move(ended.error());
    }
  } catch (const std::exception& error) {
    state.failure = failure::TransportError{error.what(), "reading standard input"};
  }
}

// Requests already dispatched hold the state: it must outlive them.
void wait_for_running(State& state) {
  std::unique_lock lock(state.mutex);
  if (state.running != 0) {
    log().info("input ended; requests still running: {}", state.running);
  }
  state.idle.wait(lock, [&state] { return state.running == 0; });
}

}  // namespace

tl::expected<Session, SessionFailure> Session::serve(Handler& handler, asio::thread_pool& pool,
                                                     int in_fd, int out_fd, SessionLimits limits) {
  std::unique_ptr<State> state;
  tl::expected<Stop, SessionFailure> started = Stop::end_of_input;
  try {
    state = std::make_unique<State>(handler, pool, in_fd, out_fd, limits);
    started = run_messages(*state, true);
    // A session of modern requests alone may have ended already.
    if (started && *started == Stop::established) {
      state->input_thread = std::thread([&state = *state] { read_requests(state); });
    }
  } catch (const std::exception& error) {
    started = tl::unexpected(
        SessionFailure(failure::TransportError{error.what(), "starting the session"}));
  }
  if (!started) {
    if (state) {
      wait_for_running(*state);
    }
    return tl::unexpected(std::move(started.error()));
  }
  return Session(std::move(state));
}

Session::Session(std::unique_ptr<State> state) : state_(std::move(state)) {}
Session::Session(Session&&) noexcept = default;

Session::~Session() {
  if (state_) {
    (void)wait();
  }
}

tl::expected<void, SessionFailure> Session::wait() {
  if (!state_) {
    return {};  // moved from
  }
  if (state_->input_thread.joinable()) {
    state_->input_thread.join();
  }
  wait_for_running(*state_);
  if (state_->failure) {
    return tl::unexpected(*state_->failure);
  }
  return {};
}

}  // namespace mcp
