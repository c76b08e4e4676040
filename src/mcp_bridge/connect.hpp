#pragma once

#include <asio/awaitable.hpp>
#include <asio/local/stream_protocol.hpp>
#include <system_error>

namespace mcp_bridge {

// Opens `socket` and makes one attempt to connect it to `endpoint`, without waiting: no error
// when it connected, the system's error otherwise. A missing socket file or one nobody listens
// on fails at once; a connection the system keeps pending is one that `connection_pending`
// names, for connect_while_pending to wait for.
std::error_code open_and_connect(asio::local::stream_protocol::socket& socket,
                                 const asio::local::stream_protocol::endpoint& endpoint);

// Whether `attempt`, the error of a connect attempt, leaves the connection pending: in progress,
// or refused for now because the app's listen backlog is full.
bool connection_pending(const std::error_code& attempt);

// Waits for a connection that `attempt` left pending, without end: the caller's deadline
// bounds it. The pauses between repeated attempts end once `given_up` is set (the caller's
// deadline passed).
asio::awaitable<std::error_code> connect_while_pending(
    asio::local::stream_protocol::socket& socket,
    const asio::local::stream_protocol::endpoint& endpoint, std::error_code attempt,
    const bool& given_up);

}  // namespace mcp_bridge
