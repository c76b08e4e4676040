#pragma once

#include <optional>

#include "mcp/client_info.hpp"

namespace mcp {

// Whom a request speaks for. A session's requests speak for the client of its initialize,
// which the handler was told of then; a stateless request speaks for the client its own
// metadata names, if any.
struct Requester {
  bool of_session = true;
  std::optional<ClientInfo> client;  // a stateless request's own; never the session's
};

}  // namespace mcp
