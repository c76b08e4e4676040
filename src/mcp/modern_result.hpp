#pragma once

#include <cstdint>
#include <optional>

#include "mcp/json.hpp"
#include "mcp/json_rpc_error.hpp"

namespace mcp {

// How long a client may keep a result, and whether a cache shared between users may hold it.
struct CacheHint {
  enum class Scope { public_scope, private_scope };
  std::int64_t ttl_ms = 0;
  Scope scope = Scope::private_scope;
};

inline constexpr std::string_view server_info_key = "io.modelcontextprotocol/serverInfo";

// A result as the modern revisions give it: "resultType" "complete", the server's identity in
// "_meta", and the caching hints for the results that carry them.
Json modern_result(Json result, const Json& server_info, std::optional<CacheHint> cache);

// An error as the modern revisions number it: a resource that does not exist is -32602.
JsonRpcError modern_error(JsonRpcError error);

}  // namespace mcp
