/*
 * Checks join_path against a table. A slash is added only when the first part is non-empty and
 * does not already end in one, an absolute second part replaces the first, an empty first part
 * leaves the second as is, and an empty second part yields a trailing slash.
 */
#include "mcp_bridge/join_path.hpp"

#include <gtest/gtest.h>

namespace mcp_bridge {
namespace {

TEST(JoinPath, AddsASlashOnlyWhereNeeded) {
  struct Case {
    const char* first;
    const char* second;
    const char* joined;
  };
  const Case cases[] = {
      {"/Users/a", "Library", "/Users/a/Library"},
      {"/Users/a/", "Library", "/Users/a/Library"},
      {"", "veltu.sqlite", "veltu.sqlite"},
      {".", "veltu.sqlite", "./veltu.sqlite"},
      {"/", "x", "/x"},
      {"a//", "b", "a//b"},
      {"/Users/a", "/abs/path", "/abs/path"},
      {"", "/abs", "/abs"},
      {"a", "", "a/"},
      {"a", "b/c", "a/b/c"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(join_path(c.first, c.second), c.joined) << c.first << " + " << c.second;
  }
}

}  // namespace
}  // namespace mcp_bridge
