/*
 * Hands back an outcome known in advance as an awaitable.
 */
#include "mcp_server/tool_arguments.hpp"

namespace mcp_server {

asio::awaitable<ToolOutcome> answer_now(ToolOutcome outcome) {
  co_return outcome;
}

}  // namespace mcp_server
