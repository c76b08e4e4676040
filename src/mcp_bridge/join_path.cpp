/*
 * Joins the two strings as text: ("a","b") and ("a/","b") give "a/b", ("","b") gives "b", and
 * ("a","/b") gives "/b".
 */
#include "mcp_bridge/join_path.hpp"

namespace mcp_bridge {

std::string join_path(std::string_view first, std::string_view second) {
  if (second.starts_with('/')) {
    return std::string(second);
  }
  std::string joined(first);
  if (!joined.empty() && !joined.ends_with('/')) {
    joined.push_back('/');
  }
  joined.append(second);
  return joined;
}

}  // namespace mcp_bridge
