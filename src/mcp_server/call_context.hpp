#pragma once

#include "mcp_bridge/caller.hpp"
#include "mcp_bridge/client.hpp"

namespace mcp_server {

class Mode;

// What a handler may use: the way to the app (null when the server has none), whom the request
// speaks for, and the server's mode. Nothing else of the server is in reach.
struct CallContext {
  const mcp_bridge::BridgeClient* bridge;
  const Mode& mode;
  mcp_bridge::Caller caller;
};

}  // namespace mcp_server
