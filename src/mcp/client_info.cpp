/*
 * Reads who the client is from an implementation object through string_member, needing only a
 * string name.
 */
#include "mcp/client_info.hpp"

#include "mcp/json_members.hpp"

namespace mcp {

std::optional<ClientInfo> read_client_info(const Json& implementation) {
  const std::string* name = string_member(implementation, "name");
  if (name == nullptr) {
    return std::nullopt;
  }
  ClientInfo info{*name, std::nullopt};
  if (const std::string* version = string_member(implementation, "version")) {
    info.version = *version;
  }
  return info;
}

}  // namespace mcp
