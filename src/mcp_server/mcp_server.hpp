#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "mcp/server_handler.hpp"
#include "mcp_bridge/client.hpp"
#include "mcp_server/handler_signatures.hpp"
#include "mcp_server/mode.hpp"

namespace mcp_server {

// The program's MCP handler. Its parts are fixed at construction; the only state written
// while the session runs is the bridge's set-once client identity.
class McpServer final : public mcp::ServerHandler {
 public:
  // `bridge_dir` is the app's data directory, absent when the database path has no parent. The
  // tools and prompts are the mode's.
  McpServer(std::optional<std::string> bridge_dir, Mode mode);
  // With tools and prompts of the caller's choosing.
  McpServer(std::optional<std::string> bridge_dir, Mode mode, ToolCatalogue tools,
            PromptRouter prompts);

  // Null when the server has no bridge.
  const mcp_bridge::BridgeClient* bridge() const { return bridge_ ? &*bridge_ : nullptr; }
  const Mode& mode() const { return mode_; }
  const ToolCatalogue& tools() const { return tools_; }
  const PromptRouter& prompts() const { return prompts_; }

  const mcp::ServerDescription& description() const override { return description_; }
  void on_initialize(const std::optional<mcp::ClientInfo>& client) override;

  mcp::Result<Json> list_tools() const override;
  mcp::Result<Json> list_prompts() const override;
  mcp::Result<Json> list_resource_templates() const override;

  std::optional<mcp::TaskSupport> tool_task_support(std::string_view name) const override;
  asio::awaitable<ToolOutcome> call_tool(std::string name, Json arguments,
                                         mcp::Requester requester) const override;
  asio::awaitable<mcp::Result<Json>> get_prompt(Json params,
                                                mcp::Requester requester) const override;
  asio::awaitable<mcp::Result<Json>> list_resources(mcp::Requester requester) const override;
  asio::awaitable<mcp::Result<Json>> read_resource(Json params,
                                                   mcp::Requester requester) const override;
  asio::awaitable<mcp::Result<Json>> complete(Json params, mcp::Requester requester) const override;

 private:
  CallContext context_for(mcp::Requester requester) const;

  std::optional<mcp_bridge::BridgeClient> bridge_;
  Mode mode_;
  ToolCatalogue tools_;
  PromptRouter prompts_;
  mcp::ServerDescription description_;
};

}  // namespace mcp_server
