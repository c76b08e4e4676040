#pragma once

#include <asio/awaitable.hpp>
#include <asio/local/stream_protocol.hpp>
#include <chrono>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "mcp_bridge/bridge_error.hpp"
#include "mcp_bridge/caller.hpp"
#include "mcp_bridge/identity_cell.hpp"
#include "mcp_bridge/records.hpp"

namespace mcp_bridge {

using Endpoint = asio::local::stream_protocol::endpoint;

// Reads the first line of an app's answer, trimmed of Unicode white space, into a reply, or says
// why it cannot; text that is not UTF-8 it refuses.
template <class Reply>
using Decoder = tl::expected<Reply, std::string> (*)(std::string_view);

// One exchange: `request.client` filled for `caller` when the exchange starts, the request
// encoded, then one connection in named steps (connect, write the line, read the first answer
// line, decode it) and closed, all within `limit`, whose one owner is the connection. Runs on
// the awaiting coroutine's executor; the connection is closed on every path, also when the limit
// passes or the awaiting coroutine is dropped. Defined for McpReply and StartImportReply.
template <class Reply>
asio::awaitable<tl::expected<Reply, BridgeError>> exchange(
    const tl::expected<Endpoint, BridgeError>& endpoint, const IdentityCell& identity,
    Caller caller, BridgeRequest request, std::chrono::milliseconds limit, Decoder<Reply> decode);

extern template asio::awaitable<tl::expected<McpReply, BridgeError>> exchange(
    const tl::expected<Endpoint, BridgeError>&, const IdentityCell&, Caller, BridgeRequest,
    std::chrono::milliseconds, Decoder<McpReply>);
extern template asio::awaitable<tl::expected<StartImportReply, BridgeError>> exchange(
    const tl::expected<Endpoint, BridgeError>&, const IdentityCell&, Caller, BridgeRequest,
    std::chrono::milliseconds, Decoder<StartImportReply>);

}  // namespace mcp_bridge
