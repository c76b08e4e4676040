#pragma once

#include <asio/awaitable.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/client_info.hpp"
#include "mcp/era.hpp"
#include "mcp/json.hpp"
#include "mcp/result.hpp"
#include "mcp/result_body.hpp"

namespace mcp {

// What the session layer needs of a server. The session owns framing, the handshake, the era
// of each request and concurrency; the handler owns every method's meaning and its answer's
// shape in each era.
class Handler {
 public:
  virtual ~Handler() = default;

  // The answer to an initialize request, without "protocolVersion": the session negotiates
  // it. `client` is what the request's "clientInfo" says. Runs once per initialize request.
  virtual Result<Json> initialize(std::optional<ClientInfo> client) = 0;

  // A request of a legacy session after its handshake, or a modern request at any time. May
  // run concurrently with other requests.
  virtual asio::awaitable<Result<ResultBody>> handle_request(std::string method, Json params,
                                                       Era era) = 0;

  // The serialised result of a request whose answer never changes in its era, such as a
  // listing; null for every other. The session answers such requests at once, without a task.
  virtual const std::string* fixed_result(std::string_view method, const Era& era) const {
    (void)method;
    (void)era;
    return nullptr;
  }

  // Notifications of an established session, and modern ones; they are never answered.
  virtual void handle_notification(std::string_view method, const Json& params) {
    (void)method;
    (void)params;
  }
};

}  // namespace mcp
