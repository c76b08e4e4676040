#include "mcp/handshake.hpp"

#include <utility>

#include "mcp/answer.hpp"
#include "mcp/json_rpc_error.hpp"
#include "mcp/stateless_request.hpp"

namespace mcp {
namespace {

using namespace handshake_step;

// Answered with an empty result until the initialized notification comes, though the server
// offers no logging: clients set the level as soon as they are initialized.
constexpr std::string_view set_level_method = "logging/setLevel";
constexpr std::string_view initialized_method = "notifications/initialized";
constexpr std::string_view empty_result = "{}";

// The refusal of a session's request that came before its initialize request.
Answer awaiting_initialize(const Json& id, const std::string& received) {
  return Answer{error_line(
      id, JsonRpcError{error_code::invalid_request,
                       "Expected initialize request, received " + received, std::nullopt})};
}

std::optional<ClientInfo> client_of(const Json& initialize_params) {
  if (!initialize_params.is_object()) {
    return std::nullopt;
  }
  auto client = initialize_params.find("clientInfo");
  return client == initialize_params.end() ? std::nullopt : read_client_info(*client);
}

}  // namespace

HandshakeStep Handshake::on_message(Incoming message) {
  if (auto* invalid = std::get_if<Invalid>(&message)) {
    return Answer{invalid->line(rules_->unreadable_id)};
  }
  if (auto* request = std::get_if<Request>(&message)) {
    return on_request(std::move(*request));
  }
  if (auto* notification = std::get_if<Notification>(&message)) {
    return on_notification(std::move(*notification));
  }
  // Responses answer nothing this server asked.
  return Ignore{};
}

HandshakeStep Handshake::on_request(Request request) {
  if (names_revision(request.params)) {
    auto context = stateless_context(request.params);
    if (!context) {
      return Answer{error_line(request.id, context.error())};
    }
    served_stateless_ = true;
    const MethodInfo* method = find_method(request.method);
    return Dispatch{std::move(request), std::move(*context), method};
  }
  const MethodInfo* method = find_method(request.method);
  const bool initialize = method != nullptr && method->is_initialize;
  if (method != nullptr && method->before_initialize) {
    return dispatch(std::move(request), method);
  }
  switch (phase_) {
    case Phase::awaiting_initialize:
      if (initialize) {
        phase_ = Phase::initializing;
        return call_initialize(std::move(request));
      }
      return awaiting_initialize(request.id, request.method);
    case Phase::awaiting_initialized:
    case Phase::established:
      // Served once the initialize request is answered, whether or not the client's
      // initialized notification has come.
      if (initialize) {
        return call_initialize(std::move(request));
      }
      if (phase_ == Phase::awaiting_initialized && request.method == set_level_method) {
        served_after_initialize_ = true;
        return Answer{spliced_success_line(request.id, empty_result)};
      }
      return dispatch(std::move(request), method);
    case Phase::initializing:
    case Phase::failed:
      break;
  }
  // The session hands no messages over while the first description is awaited or after a
  // failure; should one come, it is refused like any other early request.
  return awaiting_initialize(request.id, request.method);
}

HandshakeStep Handshake::dispatch(Request request, const MethodInfo* method) {
  if (phase_ == Phase::awaiting_initialized) {
    served_after_initialize_ = true;
  }
  return Dispatch{std::move(request), RequestContext{rules_, Requester{}}, method};
}

HandshakeStep Handshake::on_notification(Notification notification) {
  if (phase_ == Phase::established || names_revision(notification.params)) {
    return Deliver{std::move(notification)};
  }
  if (phase_ == Phase::awaiting_initialized && notification.method == initialized_method) {
    phase_ = Phase::established;
    return Established{};
  }
  return Ignore{};
}

HandshakeStep Handshake::call_initialize(Request request) {
  pending_opens_session_ = phase_ == Phase::initializing;
  pending_id_ = std::move(request.id);
  pending_params_ = std::move(request.params);
  return CallInitialize{client_of(pending_params_)};
}

HandshakeStep Handshake::on_server_description(Json description) {
  if (!pending_id_) {
    phase_ = Phase::failed;
    return Abort{failure::UnexpectedInitializeResponse{}};
  }
  // A repeated initialize is negotiated like the first, but the session keeps its first
  // version and client.
  Negotiated negotiated = negotiate(pending_params_);
  if (pending_opens_session_) {
    phase_ = Phase::awaiting_initialized;
    client_ = client_of(pending_params_);
    rules_ = negotiated.rules;
    protocol_version_ = negotiated.version;
  }
  description["protocolVersion"] = std::move(negotiated.version);
  Json answer = success_answer(*std::exchange(pending_id_, std::nullopt), std::move(description));
  pending_params_ = nullptr;
  return Answer{to_line(answer)};
}

std::optional<SessionFailure> Handshake::on_end_of_input() {
  const Phase phase = std::exchange(phase_, Phase::failed);
  if (phase == Phase::established || served_stateless_ || served_after_initialize_) {
    return std::nullopt;
  }
  const bool before_initialize =
      phase == Phase::awaiting_initialize || phase == Phase::initializing;
  return failure::ConnectionClosed{before_initialize ? "initialize request"
                                                     : "initialized notification"};
}

}  // namespace mcp
