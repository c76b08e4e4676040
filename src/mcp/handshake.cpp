#include "mcp/handshake.hpp"

#include <utility>

#include "mcp/answer.hpp"
#include "mcp/json_rpc_error.hpp"
#include "mcp/protocol_version.hpp"

namespace mcp {
namespace {

using namespace handshake_step;

constexpr std::string_view initialize_method = "initialize";
constexpr std::string_view initialized_method = "notifications/initialized";
constexpr std::string_view empty_result = "{}";

// The refusal of a legacy request that came before the session was ready for it.
Answer awaiting(const Json& id, std::string_view awaited, const std::string& received) {
  return Answer{error_line(
      id,
      JsonRpcError{error_code::invalid_request,
                   "Expected " + std::string(awaited) + ", received " + received, std::nullopt})};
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
    return Answer{to_line(invalid->answer)};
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
  if (is_modern(request.params)) {
    auto era = modern_era_of(request.params);
    if (!era) {
      return Answer{error_line(request.id, era.error())};
    }
    served_modern_ = true;
    return Dispatch{std::move(request), std::move(*era)};
  }
  if (request.method == "ping") {
    return Answer{spliced_success_line(request.id, empty_result)};
  }
  switch (phase_) {
    case Phase::awaiting_initialize:
      if (request.method == initialize_method) {
        phase_ = Phase::initializing;
        return call_initialize(std::move(request));
      }
      return awaiting(request.id, "initialize request", request.method);
    case Phase::awaiting_initialized:
      if (request.method == initialize_method) {
        return call_initialize(std::move(request));
      }
      if (request.method == "logging/setLevel") {
        return Answer{spliced_success_line(request.id, empty_result)};
      }
      return awaiting(request.id, "initialized notification", request.method);
    case Phase::established:
      if (request.method == initialize_method) {
        return call_initialize(std::move(request));
      }
      return Dispatch{std::move(request), era::Legacy{protocol_version_}};
    case Phase::initializing:
    case Phase::failed:
      break;
  }
  // The session hands no messages over while the first description is awaited or after a
  // failure; should one come, it is refused like any other early request.
  return awaiting(request.id, "initialize request", request.method);
}

HandshakeStep Handshake::on_notification(Notification notification) {
  if (phase_ == Phase::established || is_modern(notification.params)) {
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
    return Abort{std::nullopt, failure::UnexpectedInitializeResponse{}};
  }
  if (!description.is_object()) {
    return on_initialize_failed("the server description is not a JSON object");
  }
  // A repeated initialize is negotiated like the first, but the session keeps its first
  // version and client.
  if (pending_opens_session_) {
    phase_ = Phase::awaiting_initialized;
    client_ = client_of(pending_params_);
    protocol_version_ = negotiate_protocol_version(pending_params_);
  }
  Json answer =
      success_answer(*std::exchange(pending_id_, std::nullopt),
                     negotiated_initialize_result(std::move(description), pending_params_));
  pending_params_ = nullptr;
  return Answer{to_line(answer)};
}

HandshakeStep Handshake::on_initialize_failed(std::string reason) {
  if (!pending_id_) {
    phase_ = Phase::failed;
    return Abort{std::nullopt, failure::UnexpectedInitializeResponse{}};
  }
  Json answer = error_answer(*std::exchange(pending_id_, std::nullopt),
                             JsonRpcError{error_code::internal_error, reason, std::nullopt});
  pending_params_ = nullptr;
  if (!pending_opens_session_) {
    return Answer{to_line(answer)};  // the session stands on its first initialize
  }
  phase_ = Phase::failed;
  return Abort{std::move(answer), failure::InitializeFailed{std::move(reason)}};
}

std::optional<SessionFailure> Handshake::on_end_of_input() {
  const Phase phase = std::exchange(phase_, Phase::failed);
  if (phase == Phase::established || served_modern_) {
    return std::nullopt;
  }
  const bool before_initialize =
      phase == Phase::awaiting_initialize || phase == Phase::initializing;
  return failure::ConnectionClosed{before_initialize ? "initialize request"
                                                     : "initialized notification"};
}

}  // namespace mcp
