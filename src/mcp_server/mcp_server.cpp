/*
 * Implements the program's MCP handler. At construction it takes the tools, prompts and
 * description from the mode, and it opens a bridge client only when a directory is given. Each
 * request becomes a CallContext carrying the bridge (or null), the mode and the caller. Tool and
 * prompt calls look up an entry by name and hand off to that entry's handler. Resource requests go
 * to free functions, and completion always answers an empty list.
 */
#include "mcp_server/mcp_server.hpp"

#include <utility>

#include "mcp/json_members.hpp"
#include "mcp_server/resources.hpp"
#include "mcp_server/tool_arguments.hpp"
#include "veltu_mcp_version.hpp"

namespace mcp_server {
namespace {

// Runs once, in the constructor: the name is fixed, the version is the build's constant, and
// capabilities and instructions come from the mode.
mcp::ServerDescription describe(const Mode& mode) {
  return mcp::ServerDescription{
      .server_info = {{"name", "veltu"}, {"version", veltu_mcp::version}},
      .capabilities = mode.capabilities(),
      .instructions = std::string(mode.instructions()),
  };
}

// A session-level request maps to SessionClient. Otherwise it maps to RequestClient, which carries
// the client's name and version when the requester names a client and nothing when it does not.
mcp_bridge::Caller caller_of(mcp::Requester requester) {
  if (requester.of_session) {
    return mcp_bridge::SessionClient{};
  }
  if (!requester.client) {
    return mcp_bridge::RequestClient{std::nullopt};
  }
  return mcp_bridge::RequestClient{mcp_bridge::ClientIdentity{
      std::move(requester.client->name), std::move(requester.client->version)}};
}

}  // namespace

// The mode is copied, not moved, because the same object also supplies tools() and prompts() in
// this argument list.
McpServer::McpServer(std::optional<std::string> bridge_dir, Mode mode)
    : McpServer(std::move(bridge_dir), mode, mode.tools(), mode.prompts()) {}

McpServer::McpServer(std::optional<std::string> bridge_dir, Mode mode, ToolCatalogue tools,
                     PromptRouter prompts)
    : mode_(mode),
      tools_(std::move(tools)),
      prompts_(std::move(prompts)),
      description_(describe(mode)) {
  // Without a directory, bridge_ stays empty and bridge() returns null, which forwarded tools,
  // imports and prompts read as the bridge being unavailable.
  if (bridge_dir) {
    bridge_.emplace(std::move(*bridge_dir));
  }
}

void McpServer::on_initialize(const std::optional<mcp::ClientInfo>& client) {
  // The identity is offered only when there is both a bridge and client info; otherwise the call
  // does nothing.
  if (bridge_ && client) {
    // Set once: a repeated initialize is dropped by the cell itself.
    bridge_->client_identity().offer(mcp_bridge::ClientIdentity{client->name, client->version});
  }
}

mcp::Result<Json> McpServer::list_tools() const {
  return Json{{"tools", tools_.list()}};
}

mcp::Result<Json> McpServer::list_prompts() const {
  return Json{{"prompts", prompts_.list()}};
}

mcp::Result<Json> McpServer::list_resource_templates() const {
  return resource_templates_result(mode_);
}

CallContext McpServer::context_for(mcp::Requester requester) const {
  return CallContext{bridge(), mode_, caller_of(std::move(requester))};
}

// An empty optional means no tool of that name exists.
std::optional<mcp::TaskSupport> McpServer::tool_task_support(std::string_view name) const {
  const ToolCatalogue::Entry* entry = tools_.find(name);
  return entry ? std::optional(entry->descriptor.task_support) : std::nullopt;
}

// Handed on, not awaited: a call in progress holds no frame of this function.
asio::awaitable<ToolOutcome> McpServer::call_tool(std::string name, Json arguments,
                                                  mcp::Requester requester) const {
  const ToolCatalogue::Entry* entry = tools_.find(name);
  if (entry == nullptr) {
    // An unknown name is a JSON-RPC error answered at once, not a tool result carrying an error.
    return answer_now(mcp::rpc_error(mcp::error_code::invalid_params, "tool not found"));
  }
  // The handler receives the name the catalogue lists the tool under.
  return entry->handler(context_for(std::move(requester)), entry->descriptor.name,
                        std::move(arguments));
}

asio::awaitable<mcp::Result<Json>> McpServer::get_prompt(Json params,
                                                         mcp::Requester requester) const {
  const std::string* name = mcp::string_member(params, "name");
  // With no name found, entry stays null, and the error reads "prompt '' not found".
  const PromptRouter::Entry* entry = name ? prompts_.find(*name) : nullptr;
  if (!entry) {
    // The error's data lists the available prompt names, so a client can retry with a valid one.
    mcp::JsonRpcError error{mcp::error_code::invalid_params,
                            "prompt '" + (name ? *name : std::string()) + "' not found",
                            Json{{"available_prompts", prompts_.names()}}};
    co_return tl::unexpected(std::move(error));
  }
  // take_member moves the arguments out of params, which is not used again.
  co_return co_await entry->handler(context_for(std::move(requester)),
                                    mcp::take_member(params, "arguments"));
}

asio::awaitable<mcp::Result<Json>> McpServer::list_resources(mcp::Requester requester) const {
  return mcp_server::list_resources(context_for(std::move(requester)));
}

asio::awaitable<mcp::Result<Json>> McpServer::read_resource(Json params,
                                                            mcp::Requester requester) const {
  return mcp_server::read_resource(context_for(std::move(requester)), std::move(params));
}

// Ignores its parameters and never asks the app.
asio::awaitable<mcp::Result<Json>> McpServer::complete(Json, mcp::Requester) const {
  co_return Json{{"completion", {{"values", Json::array()}}}};
}

}  // namespace mcp_server
