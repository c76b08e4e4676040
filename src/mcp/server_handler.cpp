/*
 * Gives each awaitable ServerHandler method its default: the coroutine finishes at once with a
 * method-not-found error named after the MCP method, so a server that overrides nothing still
 * answers every such request.
 */
#include "mcp/server_handler.hpp"

namespace mcp {

asio::awaitable<ToolOutcome> ServerHandler::call_tool(std::string, Json, Requester) const {
  co_return not_offered("tools/call");
}

asio::awaitable<Result<Json>> ServerHandler::get_prompt(Json, Requester) const {
  co_return not_offered("prompts/get");
}

asio::awaitable<Result<Json>> ServerHandler::list_resources(Requester) const {
  co_return not_offered("resources/list");
}

asio::awaitable<Result<Json>> ServerHandler::read_resource(Json, Requester) const {
  co_return not_offered("resources/read");
}

asio::awaitable<Result<Json>> ServerHandler::complete(Json, Requester) const {
  co_return not_offered("completion/complete");
}

}  // namespace mcp
