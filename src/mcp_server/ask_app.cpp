/*
 * Sends a request kind, or an import, to the app through the context's bridge. Without a bridge it
 * answers at once with an io error carrying not_connected.
 */
#include "mcp_server/ask_app.hpp"

#include <system_error>
#include <utility>

namespace mcp_server {
namespace {

template <class Reply>
asio::awaitable<tl::expected<Reply, mcp_bridge::BridgeError>> no_bridge() {
  // This is a coroutine only so that both branches return the same awaitable type. It yields the
  // error on first resume and touches no socket.
  co_return tl::unexpected(mcp_bridge::BridgeError{mcp_bridge::BridgeErrorKind::io,
                                                   std::make_error_code(std::errc::not_connected),
                                                   "no bridge"});
}

}  // namespace

asio::awaitable<BridgeOutcome> ask_app(const CallContext& context,
                                       mcp_bridge::BridgeRequestKind request) {
  if (context.bridge == nullptr) {
    return no_bridge<mcp_bridge::McpReply>();
  }
  // The client identity is left empty here, for the exchange to fill from the identity cell.
  return context.bridge->call(mcp_bridge::BridgeRequest{std::nullopt, std::move(request)},
                              mcp_bridge::call_time_limit, context.caller);
}

asio::awaitable<ImportOutcome> ask_app_to_import(const CallContext& context, std::string file_path,
                                                 std::optional<std::string> title) {
  if (context.bridge == nullptr) {
    return no_bridge<mcp_bridge::StartImportReply>();
  }
  // No time limit is passed here; start_import chooses it.
  return context.bridge->start_import(std::move(file_path), std::move(title), context.caller);
}

}  // namespace mcp_server
