#pragma once

#include <string>

#include "mcp/json.hpp"

namespace mcp {

// Who the server is and what it offers: the parts of the initialize answer and of server/discover
// that are the server's own.
struct ServerDescription {
  Json server_info;   // {"name", "version"}
  Json capabilities;  // an object
  std::string instructions;
};

}  // namespace mcp
