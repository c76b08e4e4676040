#include "mcp_server/open_meeting.hpp"

#include <utility>

#include "mcp_server/forward.hpp"

namespace mcp_server {

// Unlike the forwarded tools, an unreachable app is an answer here, not a failure: the tool
// exists to say whether the app is running.
asio::awaitable<ToolOutcome> get_open_meeting(const McpServer& server, mcp_bridge::Caller caller,
                                              std::string name, Json) {
  if (server.bridge() == nullptr) {
    co_return app_not_running_result(server.library_mode());
  }
  BridgeOutcome outcome =
      co_await send_tool_request(server, std::move(caller), std::move(name), Json::object());
  if (!outcome) {
    co_return app_not_running_result(server.library_mode());
  }
  co_return tool_result_from_reply(std::move(*outcome), server.library_mode());
}

}  // namespace mcp_server
