/*
 * Checks read_client_info. A string name is required, and the version is kept only when it is a
 * string. Extra members are ignored and empty strings are taken. A missing or non-string name, or
 * an implementation that is not an object, gives nullopt.
 */
#include "mcp/client_info.hpp"

#include <gtest/gtest.h>

namespace {

using mcp::Json;

TEST(ClientInfo, TakesAStringNameAndAnOptionalStringVersion) {
  struct Case {
    Json implementation;
    std::optional<mcp::ClientInfo> read;
  };
  const Case cases[] = {
      {{{"name", "claude"}, {"version", "1.2"}}, mcp::ClientInfo{"claude", "1.2"}},
      {{{"name", "claude"}}, mcp::ClientInfo{"claude", std::nullopt}},
      {{{"name", "claude"}, {"version", 3}}, mcp::ClientInfo{"claude", std::nullopt}},
      {{{"name", ""}, {"version", ""}}, mcp::ClientInfo{"", ""}},
      {{{"name", "c"}, {"version", "1"}, {"title", "C"}}, mcp::ClientInfo{"c", "1"}},
      {{{"version", "1.2"}}, std::nullopt},
      {{{"name", 5}}, std::nullopt},
      {"claude", std::nullopt},
      {Json::object(), std::nullopt},
      {nullptr, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mcp::read_client_info(c.implementation), c.read) << c.implementation.dump();
  }
}

}  // namespace
