/*
 * Applies the modern revisions' result envelope and caching hints to a plain result tree, and
 * renumbers a missing-resource error to invalid_params.
 */
#include "mcp/modern_result.hpp"

#include <utility>

namespace mcp {

Json modern_result(Json result, const Json& server_info, std::optional<CacheHint> cache) {
  result["resultType"] = "complete";
  result["_meta"][server_info_key] = server_info;
  if (cache) {
    result["ttlMs"] = cache->ttl_ms;
    result["cacheScope"] = cache->scope == CacheHint::Scope::public_scope ? "public" : "private";
  }
  return result;
}

JsonRpcError modern_error(JsonRpcError error) {
  if (error.code == error_code::resource_not_found) {
    error.code = error_code::invalid_params;
  }
  return error;
}

}  // namespace mcp
