#pragma once

#include <asio/awaitable.hpp>
#include <string>
#include <utility>

#include "mcp_bridge/records.hpp"
#include "mcp_server/handler_signatures.hpp"
#include "mcp_server/mode.hpp"
#include "mcp_server/record_codec.hpp"
#include "mcp_server/tool_arguments.hpp"

namespace mcp_server {

// What a tool call answers for the app's reply. Payloads are moved, never copied.
ToolOutcome tool_result_from_reply(mcp_bridge::McpReply reply, const Mode& mode);

// A forwarded tool's road once its record is encoded: ask the app, then map the reply; any
// bridge failure reads as the app not running.
asio::awaitable<ToolOutcome> forward_tool_args(CallContext context, std::string name, Json args);

// The refusal of every forwarded tool on a server without a bridge.
const mcp::ToolResult& bridge_unavailable_result();

// The handler of every forwarded tool: the decoded record goes to the app as a JSON object with
// every field present, under the name the catalogue lists the tool with.
template <class Record>
asio::awaitable<ToolOutcome> forward_tool(CallContext context, std::string name, Json arguments) {
  auto record = decode_tool_arguments<Record>(arguments);
  if (!record) {
    return answer_now(tl::unexpected(std::move(record.error())));
  }
  if (context.bridge == nullptr) {
    return answer_now(bridge_unavailable_result());
  }
  return forward_tool_args(std::move(context), std::move(name), encode_record(*record));
}

}  // namespace mcp_server
