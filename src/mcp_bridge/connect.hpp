#pragma once

#include <asio/awaitable.hpp>
#include <asio/local/stream_protocol.hpp>
#include <system_error>

#include "mcp_bridge/timed_connection.hpp"

namespace mcp_bridge {

// Connecting in two parts, so that the common case costs no coroutine of its own.

// Opens the connection's socket and makes one attempt to connect it to `endpoint`, without
// waiting: no error when connected, the system's error otherwise. A missing socket file or one
// nobody listens on fails at once.
std::error_code connect_at_once(TimedConnection& connection,
                                const asio::local::stream_protocol::endpoint& endpoint);

// Whether `attempt`, an error of connect_at_once, names what is only not yet possible: a
// connection the system keeps pending (in progress, or refused for now because the app's listen
// backlog is full), or a descriptor while the process or the system has none free.
bool worth_waiting_for(const std::error_code& attempt);

// Waits for what `attempt` left to wait for, within the connection's deadline, and connects: no
// error once connected, the system's error otherwise (any error once the deadline has passed).
asio::awaitable<std::error_code> finish_connecting(
    TimedConnection& connection, const asio::local::stream_protocol::endpoint& endpoint,
    std::error_code attempt);

}  // namespace mcp_bridge
