#pragma once

#include <asio/awaitable.hpp>
#include <string>
#include <utility>

#include "mcp/tool_outcome.hpp"
#include "mcp_server/handler_signatures.hpp"
#include "mcp_server/record_codec.hpp"

namespace mcp_server {

// A tools/call "arguments" value (null when absent) as the tool's record; arguments that do not
// decode fail the call before anything is sent to the app.
template <class Record>
tl::expected<Record, mcp::ToolCallError> decode_tool_arguments(const Json& arguments) {
  auto record = decode_record<Record>(arguments);
  if (!record) {
    return mcp::invalid_arguments(std::move(record.error()));
  }
  return std::move(*record);
}

// An outcome known before any exchange, as the awaitable a handler returns.
asio::awaitable<ToolOutcome> answer_now(ToolOutcome outcome);

// The handler of a tool with a method of its own: the method's parameter names the record that
// is decoded, so a tool cannot be listed with one record and run with another.
template <class Record, asio::awaitable<ToolOutcome> (*Method)(CallContext, Record)>
asio::awaitable<ToolOutcome> run_with_record(CallContext context, const std::string& /*name*/,
                                             const Json& arguments) {
  auto record = decode_tool_arguments<Record>(arguments);
  if (!record) {
    return answer_now(tl::unexpected(std::move(record.error())));
  }
  return Method(std::move(context), std::move(*record));
}

}  // namespace mcp_server
