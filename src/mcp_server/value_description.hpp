#pragma once

#include <string>

#include "mcp/json.hpp"

namespace mcp_server {

// How a decoder error names the value it refused: "integer `7`", "floating point `2.5`",
// "string \"20\"", "boolean `true`", "map", "sequence", "null".
std::string describe_value(const mcp::Json& value);

}  // namespace mcp_server
