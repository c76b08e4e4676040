/*
 * Derives the socket path from the data directory once and turns each operation into one exchange.
 * The constructor keeps either an endpoint or the failure to build one. call and start_import hand
 * that result, the identity cell and the caller to exchange, each with its own decoder.
 */
#include "mcp_bridge/client.hpp"

#include <system_error>
#include <utility>

#include "mcp_bridge/join_path.hpp"
#include "mcp_bridge/wire_codec.hpp"

namespace mcp_bridge {

namespace {

constexpr std::string_view socket_file_name = "mcp-bridge.sock";

tl::expected<Endpoint, BridgeError> endpoint_for(const std::string& path) {
  try {
    return Endpoint(path);
  } catch (const std::system_error& e) {
    // Too long for a socket address: the app cannot be listening there.
    return tl::unexpected(failure_of(e.code()));
  }
}

}  // namespace

std::string socket_path_in(const std::string& data_dir) {
  return join_path(data_dir, socket_file_name);
}

// Initialisers run in declaration order: socket_path_ reads data_dir_ after the move, and
// endpoint_ reads socket_path_, so reordering the members would read moved-from or unbuilt
// strings.
BridgeClient::BridgeClient(std::string data_dir)
    : data_dir_(std::move(data_dir)),
      socket_path_(socket_path_in(data_dir_)),
      endpoint_(endpoint_for(socket_path_)) {}

// Handed on, not awaited: an exchange in progress holds one frame, not two.
asio::awaitable<tl::expected<McpReply, BridgeError>> BridgeClient::call(
    BridgeRequest request, std::chrono::milliseconds limit, Caller caller) const {
  return exchange<McpReply>(endpoint_, identity_, std::move(caller), std::move(request), limit,
                            decode_reply);
}

asio::awaitable<tl::expected<StartImportReply, BridgeError>> BridgeClient::start_import(
    std::string file_path, std::optional<std::string> title, Caller caller,
    std::chrono::milliseconds limit) const {
  // The client is left empty here; exchange fills it for the caller when the exchange starts.
  BridgeRequest request{std::nullopt, StartImport{std::move(file_path), std::move(title)}};
  return exchange<StartImportReply>(endpoint_, identity_, std::move(caller), std::move(request),
                                    limit, decode_import_reply);
}

}  // namespace mcp_bridge
