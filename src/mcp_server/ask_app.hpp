#pragma once

#include <asio/awaitable.hpp>
#include <optional>
#include <string>
#include <tl/expected.hpp>

#include "mcp_bridge/bridge_error.hpp"
#include "mcp_bridge/records.hpp"
#include "mcp_server/call_context.hpp"

namespace mcp_server {

using BridgeOutcome = tl::expected<mcp_bridge::McpReply, mcp_bridge::BridgeError>;
using ImportOutcome = tl::expected<mcp_bridge::StartImportReply, mcp_bridge::BridgeError>;

// The one road to the app: one exchange for the caller, within the call time limit (the import
// limit for an import). A server without a bridge gets a BridgeError without any attempt.
// Handed on, not awaited: the exchange in progress is the only frame.
asio::awaitable<BridgeOutcome> ask_app(const CallContext& context,
                                       mcp_bridge::BridgeRequestKind request);
asio::awaitable<ImportOutcome> ask_app_to_import(const CallContext& context, std::string file_path,
                                                 std::optional<std::string> title);

}  // namespace mcp_server
