#pragma once

#include <optional>
#include <string>

#include "mcp/json.hpp"

namespace mcp {

// Who the client says it is: the "clientInfo" of an initialize request, or the
// "io.modelcontextprotocol/clientInfo" a modern request carries.
struct ClientInfo {
  std::string name;
  std::optional<std::string> version;

  bool operator==(const ClientInfo&) const = default;
};

// Nothing without a string "name"; a "version" that is no string is left out.
std::optional<ClientInfo> read_client_info(const Json& implementation);

}  // namespace mcp
