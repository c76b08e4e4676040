#pragma once

#include <asio/awaitable.hpp>
#include <string>
#include <utility>

#include "mcp/result.hpp"
#include "mcp_server/handler_signatures.hpp"
#include "mcp_server/record_codec.hpp"

namespace mcp_server {

// A tools/call "arguments" value (null when absent) as the tool's record. Arguments that do not
// decode are refused with -32602 before anything is sent to the app.
template <class Record>
mcp::Result<Record> decode_tool_arguments(const Json& arguments) {
  auto record = decode_record<Record>(arguments);
  if (!record) {
    return mcp::rpc_error(mcp::error_code::invalid_params,
                          "failed to deserialize parameters: " + record.error());
  }
  return std::move(*record);
}

// An outcome known before any exchange, as the awaitable a handler returns.
asio::awaitable<ToolOutcome> answer_now(ToolOutcome outcome);

// The handler of a tool with a method of its own: the method's parameter names the record that
// is decoded, so a tool cannot be listed with one record and run with another.
template <class Record,
          asio::awaitable<ToolOutcome> (*Method)(const McpServer&, mcp_bridge::Caller, Record)>
asio::awaitable<ToolOutcome> run_with_record(const McpServer& server, mcp_bridge::Caller caller,
                                             const std::string& /*name*/, const Json& arguments) {
  auto record = decode_tool_arguments<Record>(arguments);
  if (!record) {
    return answer_now(tl::unexpected(std::move(record.error())));
  }
  return Method(server, std::move(caller), std::move(*record));
}

}  // namespace mcp_server
