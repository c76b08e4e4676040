#pragma once

#include <optional>
#include <string>
#include <variant>

#include "mcp/client_info.hpp"
#include "mcp/incoming_message.hpp"
#include "mcp/json.hpp"
#include "mcp/method_table.hpp"
#include "mcp/request_context.hpp"
#include "mcp/revision.hpp"
#include "mcp/session_failure.hpp"

namespace mcp {

// What the session does with a message.
namespace handshake_step {
// Write this answer line (it ends with its line feed).
struct Answer {
  std::string line;
};
// Tell the handler of the client and hand its server description to
// Handshake::on_server_description.
struct CallInitialize {
  std::optional<ClientInfo> client;
};
// Answer the request by the method table: `method` is its row, null for a method the server
// does not offer.
struct Dispatch {
  Request request;
  RequestContext context;
  const MethodInfo* method;
};
// Hand the notification to the handler.
struct Deliver {
  Notification notification;
};
// The client sent its initialized notification: legacy requests may flow.
struct Established {};
// Nothing to do.
struct Ignore {};
// The session cannot go on.
struct Abort {
  SessionFailure failure;
};
}  // namespace handshake_step

using HandshakeStep =
    std::variant<handshake_step::Answer, handshake_step::CallInitialize, handshake_step::Dispatch,
                 handshake_step::Deliver, handshake_step::Established, handshake_step::Ignore,
                 handshake_step::Abort>;

// Which revision serves each message of a session, as a pure state machine: messages in,
// steps out, no I/O inside. A request that names a stateless revision in its metadata is served
// on its own at any time. Everything else follows the handshake: the first request must be
// initialize (ping alone is answered before it; others are refused), and once it is answered
// every request is served, whether or not the client's initialized notification has come.
// Notifications count only once that notification has come. No message ends the session.
class Handshake {
 public:
  enum class Phase { awaiting_initialize, initializing, awaiting_initialized, established, failed };

  HandshakeStep on_message(Incoming message);
  // After CallInitialize: the answer to the initialize request, its "protocolVersion" set by
  // negotiation with the client's request.
  HandshakeStep on_server_description(Json description);
  // Input ended. Nothing when the session ended normally: it was established, or it served
  // stateless requests.
  std::optional<SessionFailure> on_end_of_input();

  Phase phase() const { return phase_; }
  // The client of the session's first initialize request.
  const std::optional<ClientInfo>& client() const { return client_; }
  // The version the session's first initialize request negotiated.
  const std::string& protocol_version() const { return protocol_version_; }
  // The rules that serve the session's requests.
  const Revision& rules() const { return *rules_; }

 private:
  HandshakeStep on_request(Request request);
  HandshakeStep on_notification(Notification notification);
  HandshakeStep call_initialize(Request request);
  HandshakeStep dispatch(Request request, const MethodInfo* method);

  Phase phase_ = Phase::awaiting_initialize;
  bool served_stateless_ = false;
  bool served_after_initialize_ = false;
  // The initialize request whose description is awaited, and whether it opens the session.
  std::optional<Json> pending_id_;
  Json pending_params_;
  bool pending_opens_session_ = false;
  std::optional<ClientInfo> client_;
  std::string protocol_version_;
  const Revision* rules_ = &newest_offered_revision();
};

}  // namespace mcp
