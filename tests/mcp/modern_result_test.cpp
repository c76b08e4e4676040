/*
 * Checks modern_result and modern_error. modern_result adds resultType "complete", the server
 * identity under _meta and, when a CacheHint is given, its time to live in milliseconds and its
 * scope. modern_error renumbers a missing resource as invalid params and passes other codes
 * through.
 */
#include "mcp/modern_result.hpp"

#include <gtest/gtest.h>

namespace {

using mcp::Json;

const Json server_info = {{"name", "s"}, {"version", "1"}};

TEST(ModernResult, AddsTheResultTypeAndTheServerIdentity) {
  EXPECT_EQ(mcp::modern_result({{"tools", Json::array()}}, server_info, std::nullopt),
            (Json{{"tools", Json::array()},
                  {"resultType", "complete"},
                  {"_meta", {{"io.modelcontextprotocol/serverInfo", server_info}}}}));
}

TEST(ModernResult, AddsCachingHintsWhenGiven) {
  const Json shared = mcp::modern_result(
      Json::object(), server_info, mcp::CacheHint{60'000, mcp::CacheHint::Scope::public_scope});
  EXPECT_EQ(shared["ttlMs"], 60'000);
  EXPECT_EQ(shared["cacheScope"], "public");
  const Json own = mcp::modern_result(Json::object(), server_info,
                                      mcp::CacheHint{0, mcp::CacheHint::Scope::private_scope});
  EXPECT_EQ(own["ttlMs"], 0);
  EXPECT_EQ(own["cacheScope"], "private");
}

TEST(ModernError, NumbersAMissingResourceAsInvalidParams) {
  EXPECT_EQ(mcp::modern_error({mcp::error_code::resource_not_found, "gone", std::nullopt}).code,
            mcp::error_code::invalid_params);
  // These codes come back unchanged.
  for (int code : {-32600, -32601, -32602, -32603, -32022}) {
    EXPECT_EQ(mcp::modern_error({code, "m", std::nullopt}).code, code);
  }
}

}  // namespace
