#pragma once

#include <asio/awaitable.hpp>
#include <string>
#include <tl/expected.hpp>
#include <utility>

#include "mcp_bridge/bridge_error.hpp"
#include "mcp_bridge/records.hpp"
#include "mcp_server/handler_signatures.hpp"
#include "mcp_server/mcp_server.hpp"
#include "mcp_server/record_codec.hpp"
#include "mcp_server/tool_arguments.hpp"

namespace mcp_server {

using BridgeOutcome = tl::expected<mcp_bridge::McpReply, mcp_bridge::BridgeError>;

// One tool request to the app within the call time limit: kind readTool in library mode,
// mcpTool otherwise. A server without a bridge gets a BridgeError without any attempt.
asio::awaitable<BridgeOutcome> send_tool_request(const McpServer& server, mcp_bridge::Caller caller,
                                                 std::string name, Json args);

// What a tool call answers for the app's reply. Payloads are moved, never copied.
ToolOutcome tool_result_from_reply(mcp_bridge::McpReply reply, bool library_mode);

// get-open-meeting's own answer when the app cannot be reached: {"appRunning":false,
// "meeting":null} as structured content, or as fenced text in library mode. Built once.
const mcp::ToolResult& app_not_running_result(bool library_mode);

// A forwarded tool's road once its record is encoded: send, then map the reply; any bridge
// failure reads as the app not running.
asio::awaitable<ToolOutcome> forward_tool_args(const McpServer& server, mcp_bridge::Caller caller,
                                               std::string name, Json args);

// The refusal of every forwarded tool on a server without a bridge.
const mcp::ToolResult& bridge_unavailable_result();

// The handler of every forwarded tool: the decoded record goes to the app as a JSON object with
// every field present, under the name the catalogue lists the tool with.
template <class Record>
asio::awaitable<ToolOutcome> forward_tool(const McpServer& server, mcp_bridge::Caller caller,
                                          std::string name, Json arguments) {
  auto record = decode_tool_arguments<Record>(arguments);
  if (!record) {
    return answer_now(tl::unexpected(std::move(record.error())));
  }
  if (server.bridge() == nullptr) {
    return answer_now(bridge_unavailable_result());
  }
  return forward_tool_args(server, std::move(caller), std::move(name), encode_record(*record));
}

// The text of a prompt, asked of the app; every failure becomes the text itself.
asio::awaitable<std::string> forward_prompt(const McpServer& server, mcp_bridge::Caller caller,
                                            std::string name, std::string meeting_id);

}  // namespace mcp_server
