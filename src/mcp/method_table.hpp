#pragma once

#include <asio/awaitable.hpp>
#include <optional>
#include <span>
#include <string_view>

#include "mcp/json.hpp"
#include "mcp/request_context.hpp"
#include "mcp/result.hpp"
#include "mcp/result_body.hpp"
#include "mcp/revision_shape.hpp"
#include "mcp/server_handler.hpp"

namespace mcp {

// Where a method may be called.
enum class Offered {
  in_sessions,     // by the requests of a session that an initialize request opened
  stateless_only,  // by requests that name a stateless revision
  everywhere,
};

// One method the server answers. The handshake and the session route by this table alone.
struct MethodInfo {
  std::string_view name;
  Offered offered;
  // Answered by the handshake itself.
  bool is_initialize = false;
  // Answered before the session's initialize request too.
  bool before_initialize = false;
  // For a method whose answer never changes while the process runs: the plain answer, which the
  // session shapes and serialises once per revision and answers at once, without a task.
  Result<Json> (*fixed)(const ServerHandler&) = nullptr;
  // For every other method: its answer as a task of its own, shaped for the request's revision.
  asio::awaitable<Result<ResultBody>> (*serve)(const ServerHandler&, Json params,
                                               RequestContext context) = nullptr;
  // In the results of revisions that carry caching hints.
  std::optional<CacheHint> cache = std::nullopt;
};

// Every method, each once.
std::span<const MethodInfo> methods();

// The method named `name`, or null when the server does not offer it anywhere.
const MethodInfo* find_method(std::string_view name);

bool offered_in(const MethodInfo& method, const Revision& revision);

// The stateless revisions' result of server/discover, before its envelope.
Json discover_result(const ServerHandler& handler);

}  // namespace mcp
