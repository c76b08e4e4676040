#pragma once

#include <optional>
#include <variant>

#include "mcp_bridge/records.hpp"

namespace mcp_bridge {

// Whom an exchange speaks for. A legacy session's requests speak for the client of its
// initialize, as the identity cell holds it when the exchange starts; a modern request speaks
// for the client its own metadata names, if any, and never reads or fills the cell.
struct SessionClient {};
struct RequestClient {
  std::optional<ClientIdentity> identity;
};
using Caller = std::variant<SessionClient, RequestClient>;

}  // namespace mcp_bridge
