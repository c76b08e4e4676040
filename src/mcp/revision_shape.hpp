#pragma once

#include <cstdint>
#include <optional>

#include "mcp/json.hpp"
#include "mcp/json_rpc_error.hpp"
#include "mcp/result.hpp"
#include "mcp/result_body.hpp"
#include "mcp/revision.hpp"
#include "mcp/tool_outcome.hpp"

namespace mcp {

// How long a client may keep a result, and whether a cache shared between users may hold it.
struct CacheHint {
  enum class Scope { public_scope, private_scope };
  std::int64_t ttl_ms = 0;
  Scope scope = Scope::private_scope;
};

inline constexpr std::string_view server_info_key = "io.modelcontextprotocol/serverInfo";

// A result as `revision` gives it: with its envelope ("resultType", the server's identity in
// "_meta", the caching hints when given) where the revision has one.
ResultBody shape_result(const Revision& revision, ResultBody result, const Json& server_info,
                        std::optional<CacheHint> cache);

// An error as `revision` numbers it.
JsonRpcError shape_error(const Revision& revision, JsonRpcError error);

// A tool call's outcome as a client of `revision` reads it: a structured value reaches every
// client, beside or as its compact JSON text as the revision says, and arguments that did not
// decode are a protocol error or a tool result. The structured value is passed on as its text.
Result<ResultBody> tool_call_result(const Revision& revision, ToolOutcome outcome);

}  // namespace mcp
