#pragma once

#include <asio/awaitable.hpp>
#include <functional>
#include <string>

#include "mcp/json.hpp"
#include "mcp/prompt_descriptor.hpp"
#include "mcp/registry.hpp"
#include "mcp/result.hpp"
#include "mcp/tool_descriptor.hpp"
#include "mcp/tool_result.hpp"
#include "mcp_bridge/caller.hpp"

namespace mcp_server {

class McpServer;

using Json = mcp::Json;

// A tool call ends as a tool result or, for requests that cannot be served, a JSON-RPC error.
using ToolOutcome = mcp::Result<mcp::ToolResult>;

// Runs one tool call for `caller`, given the name the catalogue lists the tool under and the
// call's "arguments" member (null when absent).
using ToolHandler = std::function<asio::awaitable<ToolOutcome>(
    const McpServer&, mcp_bridge::Caller caller, std::string name, Json arguments)>;
using ToolCatalogue = mcp::Registry<mcp::ToolDescriptor, ToolHandler>;

// Answers one prompts/get for `caller`, with its "arguments" member (null when absent): the
// result object or a JSON-RPC error.
using PromptHandler = std::function<asio::awaitable<mcp::Result<Json>>(
    const McpServer&, mcp_bridge::Caller caller, Json arguments)>;
using PromptRouter = mcp::Registry<mcp::PromptDescriptor, PromptHandler>;

}  // namespace mcp_server
