#pragma once

#include <asio/awaitable.hpp>
#include <functional>
#include <string>

#include "mcp/json.hpp"
#include "mcp/prompt_descriptor.hpp"
#include "mcp/registry.hpp"
#include "mcp/result.hpp"
#include "mcp/tool_descriptor.hpp"
#include "mcp/tool_outcome.hpp"
#include "mcp_server/call_context.hpp"

namespace mcp_server {

using Json = mcp::Json;
using mcp::ToolOutcome;

// Runs one tool call, given the name the catalogue lists the tool under and the call's
// "arguments" member (null when absent).
using ToolHandler = std::function<asio::awaitable<ToolOutcome>(CallContext context,
                                                               std::string name, Json arguments)>;
using ToolCatalogue = mcp::Registry<mcp::ToolDescriptor, ToolHandler>;

// Answers one prompts/get with its "arguments" member (null when absent): the result object or
// a JSON-RPC error.
using PromptHandler =
    std::function<asio::awaitable<mcp::Result<Json>>(CallContext context, Json arguments)>;
using PromptRouter = mcp::Registry<mcp::PromptDescriptor, PromptHandler>;

}  // namespace mcp_server
