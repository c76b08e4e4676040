#pragma once

#include <asio/awaitable.hpp>
#include <asio/local/stream_protocol.hpp>
#include <system_error>

namespace mcp_bridge {

// Opens `socket` and connects it to `endpoint`. A connection the system keeps pending (the
// app's listen backlog is full) is waited for, without end: the caller's deadline bounds it.
// A missing socket file or one nobody listens on fails at once. The pauses between attempts
// end once `given_up` is set (the caller's deadline passed).
asio::awaitable<std::error_code> connect_while_pending(
    asio::local::stream_protocol::socket& socket,
    const asio::local::stream_protocol::endpoint& endpoint, const bool& given_up);

}  // namespace mcp_bridge
