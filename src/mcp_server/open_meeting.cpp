#include "mcp_server/open_meeting.hpp"

#include <utility>

#include "mcp_server/ask_app.hpp"
#include "mcp_server/forward.hpp"

namespace mcp_server {

// Unlike the forwarded tools, an unreachable app is an answer here, not a failure: the tool
// exists to say whether the app is running.
asio::awaitable<ToolOutcome> get_open_meeting(CallContext context, std::string name, Json) {
  // Named, not made in the co_await: GCC 12 destroys a temporary argument of a co_await twice.
  mcp_bridge::BridgeRequestKind request =
      context.mode.tool_request(std::move(name), Json::object());
  BridgeOutcome outcome = co_await ask_app(context, std::move(request));
  if (!outcome) {
    co_return context.mode.open_meeting_without_app();
  }
  co_return tool_result_from_reply(std::move(*outcome), context.mode);
}

}  // namespace mcp_server
