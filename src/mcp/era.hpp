#pragma once

#include <optional>
#include <string>
#include <variant>

#include "mcp/client_info.hpp"
#include "mcp/json.hpp"
#include "mcp/result.hpp"

namespace mcp {

// Which revision's rules a request is served by, with what its answer's shape depends on.
namespace era {
// A request of the session that an initialize request opened.
struct Legacy {
  std::string protocol_version;  // as negotiated by the session's first initialize
};
// A request that names its revision in its own metadata and is served on its own, before or
// after any initialize.
struct Modern {
  std::string protocol_version;
  std::optional<ClientInfo> client;  // from the request's own metadata; never the session's
};
}  // namespace era

using Era = std::variant<era::Legacy, era::Modern>;

inline constexpr std::string_view protocol_version_key = "io.modelcontextprotocol/protocolVersion";
inline constexpr std::string_view client_info_key = "io.modelcontextprotocol/clientInfo";

// Whether a message's params name a modern revision in their "_meta".
bool is_modern(const Json& params);

// The era of a modern request (is_modern), or UnsupportedProtocolVersionError when this server
// does not speak the revision it names.
Result<era::Modern> modern_era_of(const Json& params);

}  // namespace mcp
