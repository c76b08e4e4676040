#pragma once

#include <string>
#include <tl/expected.hpp>
#include <variant>

#include "mcp/json_rpc_error.hpp"
#include "mcp/tool_result.hpp"

namespace mcp {

// Tool arguments that did not decode, with the decoder's words. Whether the client reads this as
// a protocol error or as a tool result depends on the revision in force.
struct InvalidArguments {
  std::string reason;
};

// A tool call ends as a tool result, or fails as a request (an unknown tool, a reply that does not
// fit) or for its arguments.
using ToolCallError = std::variant<JsonRpcError, InvalidArguments>;
using ToolOutcome = tl::expected<ToolResult, ToolCallError>;

inline tl::unexpected<ToolCallError> invalid_arguments(std::string reason) {
  return tl::unexpected(ToolCallError(InvalidArguments{std::move(reason)}));
}

}  // namespace mcp
