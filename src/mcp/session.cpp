#include "mcp/session.hpp"

#include <asio/bind_cancellation_slot.hpp>
#include <asio/co_spawn.hpp>
#include <exception>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "mcp/answer.hpp"
#include "mcp/fixed_answers.hpp"
#include "mcp/handshake.hpp"
#include "mcp/input_source.hpp"
#include "mcp/json_members.hpp"
#include "mcp/line_writer.hpp"
#include "mcp/log.hpp"
#include "mcp/requests_in_progress.hpp"

namespace mcp {
namespace {

constexpr std::string_view cancelled_method = "notifications/cancelled";

std::string reason_of(const Json& cancel_params) {
  const std::string* reason = string_member(cancel_params, "reason");
  return reason != nullptr ? *reason : std::string("(unknown)");
}

void log_initialized(const Handshake& handshake) {
  const std::optional<ClientInfo>& client = handshake.client();
  log()->info("session initialized: client {} {}, protocol {}", client ? client->name : "(unknown)",
              client && client->version ? *client->version : "(unknown)",
              handshake.protocol_version());
}

JsonRpcError method_not_found(std::string method) {
  return JsonRpcError{error_code::method_not_found, std::move(method), std::nullopt};
}

// The answer to initialize, before the handshake sets "protocolVersion".
Json initialize_result(const ServerDescription& description) {
  return Json{{"capabilities", description.capabilities},
              {"instructions", description.instructions},
              {"serverInfo", description.server_info}};
}

JsonRpcError internal_error(std::string message) {
  return JsonRpcError{error_code::internal_error, std::move(message), std::nullopt};
}

// The session on its loop: reads lines while the bounds allow, answers fixed requests at once,
// runs every other request as a task of its own and owns the output channel.
class Runtime {
 public:
  Runtime(ServerHandler& handler, asio::io_context& loop, int in_fd, int out_fd,
          SessionLimits limits)
      : handler_(handler),
        fixed_answers_(handler),
        loop_(loop),
        limits_(limits),
        lines_(limits.max_line_bytes),
        input_(loop, in_fd),
        writer_(loop, out_fd, [this] { on_output_progress(); }) {}

  void start() { pump(); }

  tl::expected<void, SessionFailure> outcome() const {
    if (failure_) {
      return tl::unexpected(*failure_);
    }
    return {};
  }

 private:
  friend asio::awaitable<void> serve_request(Runtime&, RequestInProgress&, const MethodInfo&,
                                             Request, RequestContext);

  bool at_bound() const {
    return requests_.count() >= limits_.max_requests_in_progress ||
           requests_.line_bytes() >= limits_.max_request_bytes_in_progress ||
           writer_.waiting_bytes() >= limits_.max_waiting_answer_bytes;
  }

  // Takes lines while the bounds allow and asks for more input when none is left, then starts
  // the requests it took. Re-entered calls fold into the running one.
  void pump() {
    if (pumping_) {
      pump_again_ = true;
      return;
    }
    pumping_ = true;
    do {
      pump_again_ = false;
      while (!input_over_ && !reading_ && !at_bound()) {
        LineEvent event = lines_.next();
        if (auto* line = std::get_if<Line>(&event)) {
          on_line(line->text);
        } else if (std::holds_alternative<OversizedLine>(event)) {
          on_message(oversized_line(limits_.max_line_bytes), 0);
        } else if (std::holds_alternative<NeedInput>(event)) {
          reading_ = true;
          input_.read_some(lines_.prepare(), [this](std::error_code error, std::size_t count) {
            on_read(error, count);
          });
        } else {
          end_input(std::nullopt);
        }
      }
      start_requests();
    } while (pump_again_);
    pumping_ = false;
  }

  void on_read(std::error_code error, std::size_t count) {
    reading_ = false;
    if (input_over_) {
      return;  // stopped meanwhile
    }
    if (error) {
      end_input(failure::TransportError{error.message(), "reading standard input"});
      return;
    }
    if (count == 0) {
      lines_.finish();
    } else {
      lines_.commit(count);
    }
    pump();
  }

  void on_line(std::string_view text) {
    if (auto message = classify_line(text, limits_.max_nesting_depth)) {
      on_message(std::move(*message), text.size());
    }
  }

  // Every message goes through the handshake, which decides what becomes of it. A
  // cancellation is acted on first, whatever the handshake's phase: it names a request that
  // may already be in progress, in a session or on its own.
  void on_message(Incoming message, std::size_t line_bytes) {
    if (auto* notification = std::get_if<Notification>(&message);
        notification && notification->method == cancelled_method) {
      cancel(notification->params);
    }
    HandshakeStep step = handshake_.on_message(std::move(message));
    if (auto* call = std::get_if<handshake_step::CallInitialize>(&step)) {
      handler_.on_initialize(call->client);
      step = handshake_.on_server_description(initialize_result(handler_.description()));
    }
    if (auto* answer = std::get_if<handshake_step::Answer>(&step)) {
      writer_.write(std::move(answer->line));
    } else if (auto* dispatched = std::get_if<handshake_step::Dispatch>(&step)) {
      dispatch(std::move(*dispatched), line_bytes);
    } else if (auto* delivered = std::get_if<handshake_step::Deliver>(&step)) {
      try {
        handler_.on_notification(delivered->notification.method, delivered->notification.params);
      } catch (const std::exception& error) {
        log()->warn("notification {} failed: {}", delivered->notification.method, error.what());
      }
    } else if (std::holds_alternative<handshake_step::Established>(step)) {
      log_initialized(handshake_);
    } else if (auto* abort = std::get_if<handshake_step::Abort>(&step)) {
      end_input(std::move(abort->failure));
    }
  }

  void dispatch(handshake_step::Dispatch step, std::size_t line_bytes) {
    const Revision& revision = *step.context.revision;
    if (step.method == nullptr || !offered_in(*step.method, revision)) {
      writer_.write(error_line(step.request.id,
                               shape_error(revision, method_not_found(step.request.method))));
      return;
    }
    if (step.method->fixed != nullptr) {
      writer_.write(fixed_answers_.line(step.request.id, *step.method, revision));
      return;
    }
    RequestInProgress& entry = requests_.add(step.request.id, line_bytes);
    starting_.push_back(
        Starting{&entry, step.method, std::move(step.request), std::move(step.context)});
  }

  // Requests start once the lines read with them have been taken, so that a cancellation that
  // came in the same read stops a request before it has sent anything.
  void start_requests() {
    for (Starting& start : starting_) {
      RequestInProgress& entry = *start.entry;
      if (entry.cancelled) {
        requests_.remove(entry);
        continue;
      }
      try {
        asio::co_spawn(loop_,
                       serve_request(*this, entry, *start.method, std::move(start.request),
                                     std::move(start.context)),
                       asio::bind_cancellation_slot(
                           entry.signal.slot(), [this, &entry](const std::exception_ptr& escaped) {
                             if (escaped) {
                               log()->error("a request task ended with an exception");
                             }
                             finish_request(entry);
                           }));
      } catch (const std::exception& error) {
        // The task could not even be started; its request is answered all the same.
        Json id = entry.id;
        requests_.remove(entry);
        writer_.write(
            error_line(id, internal_error(std::string("Internal error: ") + error.what())));
      }
    }
    starting_.clear();
  }

  void deliver(RequestInProgress& entry, std::string line) {
    if (!entry.cancelled) {
      entry.cancellable = false;  // answered: a late cancel has nothing left to stop
      writer_.write(std::move(line));
    }
  }

  void finish_request(RequestInProgress& entry) {
    requests_.remove(entry);
    pump();
  }

  // Unknown and answered requests are passed over. Initialize never is in progress: it is
  // answered as it is read.
  void cancel(const Json& params) {
    if (!params.is_object()) {
      return;
    }
    auto id = params.find("requestId");
    if (id == params.end() || !(id->is_string() || id->is_number())) {
      return;
    }
    requests_.for_each([&](RequestInProgress& request) {
      if (request.id == *id && request.cancellable && !request.cancelled) {
        log()->info("request {} cancelled by the client: {}", id->dump(), reason_of(params));
        abandon(request);
      }
    });
  }

  // Stops the request's work where it waits; its answer is never written.
  static void abandon(RequestInProgress& request) {
    request.cancelled = true;
    request.signal.emit(asio::cancellation_type::terminal);
  }

  void end_input(std::optional<SessionFailure> failure) {
    if (input_over_) {
      return;
    }
    input_over_ = true;
    input_.stop();
    failure_ = failure ? std::move(failure) : handshake_.on_end_of_input();
    if (requests_.count() != 0) {
      log()->info("input ended; requests still running: {}", requests_.count());
    }
  }

  // A client that stopped taking output has gone: the session ends as if input had ended, and
  // its requests are abandoned.
  void on_output_progress() {
    if (writer_.broken() && !client_gone_) {
      client_gone_ = true;
      log()->info("the client stopped reading the output; abandoning {} requests",
                  requests_.count());
      end_input(std::nullopt);
      requests_.for_each([](RequestInProgress& request) {
        if (!request.cancelled) {
          abandon(request);
        }
      });
    }
    pump();
  }

  ServerHandler& handler_;
  FixedAnswers fixed_answers_;
  asio::io_context& loop_;
  SessionLimits limits_;
  LineBuffer lines_;
  InputSource input_;
  LineWriter writer_;
  Handshake handshake_;
  RequestsInProgress requests_;
  std::optional<SessionFailure> failure_;
  bool reading_ = false;
  bool input_over_ = false;
  bool client_gone_ = false;
  bool pumping_ = false;
  bool pump_again_ = false;
  struct Starting {
    RequestInProgress* entry;
    const MethodInfo* method;
    Request request;
    RequestContext context;
  };
  std::vector<Starting> starting_;  // taken in this pump, not yet started
};

// The task edge: whatever a request throws becomes its -32603 answer.
asio::awaitable<void> serve_request(Runtime& runtime, RequestInProgress& entry,
                                    const MethodInfo& method, Request request,
                                    RequestContext context) {
  const Json& id = entry.id;
  std::string line;
  try {
    Result<ResultBody> result =
        co_await method.serve(runtime.handler_, std::move(request.params), std::move(context));
    line = result ? success_line(id, *result) : error_line(id, result.error());
  } catch (const std::exception& error) {
    line = error_line(id, internal_error(std::string("Internal error: ") + error.what()));
  } catch (...) {
    line = error_line(id, internal_error("Internal error"));
  }
  runtime.deliver(entry, std::move(line));
}

}  // namespace

tl::expected<void, SessionFailure> serve_session(ServerHandler& handler, asio::io_context& loop,
                                                 int in_fd, int out_fd, SessionLimits limits) {
  std::optional<Runtime> runtime;
  try {
    runtime.emplace(handler, loop, in_fd, out_fd, limits);
    runtime->start();
    loop.run();
  } catch (const std::exception& error) {
    return tl::unexpected(failure::TransportError{error.what(), "running the session"});
  }
  return runtime->outcome();
}

}  // namespace mcp
