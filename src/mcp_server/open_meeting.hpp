#pragma once

#include <asio/awaitable.hpp>
#include <string>

#include "mcp_server/handler_signatures.hpp"

namespace mcp_server {

// The handler of get-open-meeting. It takes no arguments: whatever the client sent is ignored.
asio::awaitable<ToolOutcome> get_open_meeting(CallContext context, std::string name, Json);

}  // namespace mcp_server
