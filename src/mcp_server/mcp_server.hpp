#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/handler.hpp"
#include "mcp/modern_result.hpp"
#include "mcp_bridge/client.hpp"
#include "mcp_server/handler_signatures.hpp"

namespace mcp_server {

// The program's MCP handler. Its parts are fixed at construction; the only state written
// while the session runs is the bridge's set-once client identity.
class McpServer final : public mcp::Handler {
 public:
  // `bridge_dir` is the app's data directory, absent when the database path has no parent.
  McpServer(std::optional<std::string> bridge_dir, ToolCatalogue tools, PromptRouter prompts,
            bool library_mode);

  // Null when the server has no bridge.
  const mcp_bridge::BridgeClient* bridge() const { return bridge_ ? &*bridge_ : nullptr; }
  const ToolCatalogue& tools() const { return tools_; }
  const PromptRouter& prompts() const { return prompts_; }
  bool library_mode() const { return library_mode_; }

  mcp::Result<Json> initialize(std::optional<mcp::ClientInfo> client) override;
  asio::awaitable<mcp::Result<mcp::ResultBody>> handle_request(std::string method, Json params,
                                                               mcp::Era era) override;
  const std::string* fixed_result(std::string_view method, const mcp::Era& era) const override;

 private:
  // The answer to tools/call, in the shape of the request's era.
  asio::awaitable<mcp::Result<mcp::ResultBody>> call_tool(Json params, mcp::Era era) const;
  // Every other method's answer, in the shape of the request's era.
  asio::awaitable<mcp::Result<mcp::ResultBody>> route(std::string method, Json params,
                                                      mcp::Era era) const;
  asio::awaitable<mcp::Result<Json>> get_prompt(Json params, mcp_bridge::Caller caller) const;
  // A route's answer in the shape of the request's era.
  static mcp::Result<mcp::ResultBody> finish(mcp::Result<mcp::ResultBody> result,
                                             const mcp::Era& era,
                                             std::optional<mcp::CacheHint> cache);

  std::optional<mcp_bridge::BridgeClient> bridge_;
  ToolCatalogue tools_;
  PromptRouter prompts_;
  bool library_mode_;
  // Answers that never change, built once.
  Json tools_list_result_;
  Json prompts_list_result_;
  // Every answer that never changes, serialised in the shape of each era at its first use.
  struct FixedResult {
    std::string_view method;
    std::optional<std::string> legacy;  // none for a method only modern requests may call
    std::string modern;
  };
  mutable std::once_flag fixed_results_built_;
  mutable std::vector<FixedResult> fixed_results_;
};

}  // namespace mcp_server
