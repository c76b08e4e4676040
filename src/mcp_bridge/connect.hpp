#pragma once

#include <asio/awaitable.hpp>
#include <asio/local/stream_protocol.hpp>
#include <system_error>

namespace mcp_bridge {

// Opens `socket` and connects it to `endpoint`. A connection the system keeps pending (the
// app's listen backlog is full) is waited for, without end: the caller's deadline bounds it.
// A missing socket file or one nobody listens on fails at once.
asio::awaitable<std::error_code> connect_while_pending(
    asio::local::stream_protocol::socket& socket,
    const asio::local::stream_protocol::endpoint& endpoint);

}  // namespace mcp_bridge
