#pragma once

#include <asio/awaitable.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "mcp/client_info.hpp"
#include "mcp/json.hpp"
#include "mcp/requester.hpp"
#include "mcp/result.hpp"
#include "mcp/server_description.hpp"
#include "mcp/tool_descriptor.hpp"
#include "mcp/tool_outcome.hpp"

namespace mcp {

// What a server offers, one function per MCP method. Every method a server does not override
// answers "method not found", so a server implements only what it offers. The session owns
// framing, the handshake, routing and each revision's shape of the answers: a handler returns
// plain values and never learns which revision it serves. Requests may run concurrently.
class ServerHandler {
 public:
  virtual ~ServerHandler() = default;

  virtual const ServerDescription& description() const = 0;

  // Each initialize request's client, as its "clientInfo" says.
  virtual void on_initialize(const std::optional<ClientInfo>& client) { (void)client; }

  // Listings whose answer never changes: the session builds each once per revision.
  virtual Result<Json> list_tools() const { return not_offered("tools/list"); }
  virtual Result<Json> list_prompts() const { return not_offered("prompts/list"); }
  virtual Result<Json> list_resource_templates() const {
    return not_offered("resources/templates/list");
  }

  // How the named tool may be run as a task; nothing for a tool the server does not have.
  virtual std::optional<TaskSupport> tool_task_support(std::string_view name) const {
    (void)name;
    return std::nullopt;
  }
  // `arguments` is null when the request has none.
  virtual asio::awaitable<ToolOutcome> call_tool(std::string name, Json arguments,
                                                 Requester requester) const;
  // `params` as the request carries them.
  virtual asio::awaitable<Result<Json>> get_prompt(Json params, Requester requester) const;
  virtual asio::awaitable<Result<Json>> list_resources(Requester requester) const;
  virtual asio::awaitable<Result<Json>> read_resource(Json params, Requester requester) const;
  virtual asio::awaitable<Result<Json>> complete(Json params, Requester requester) const;

  // Notifications other than the session's own; they are never answered.
  virtual void on_notification(std::string_view method, const Json& params) {
    (void)method;
    (void)params;
  }

 protected:
  static tl::unexpected<JsonRpcError> not_offered(std::string_view method) {
    return rpc_error(error_code::method_not_found, std::string(method));
  }
};

}  // namespace mcp
