#pragma once

#include <string_view>

#include "mcp/json.hpp"
#include "mcp/request_context.hpp"
#include "mcp/result.hpp"

namespace mcp {

inline constexpr std::string_view protocol_version_key = "io.modelcontextprotocol/protocolVersion";
inline constexpr std::string_view client_info_key = "io.modelcontextprotocol/clientInfo";

// Whether a message's params name their revision in their "_meta": such a message is served on
// its own, before or after any initialize.
bool names_revision(const Json& params);

// The context of a message that names its revision (names_revision), or
// UnsupportedProtocolVersion when this server does not speak that revision statelessly.
Result<RequestContext> stateless_context(const Json& params);

}  // namespace mcp
