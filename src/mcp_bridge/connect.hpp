#pragma once

#include <asio/awaitable.hpp>
#include <asio/local/stream_protocol.hpp>
#include <system_error>

#include "mcp_bridge/timed_connection.hpp"

namespace mcp_bridge {

// Opens the connection's socket and connects it to `endpoint` within the connection's deadline:
// no error once connected, the system's error otherwise (any error once the deadline has
// passed). A missing socket file or one nobody listens on fails at once. What is only not yet
// possible is waited for: a connection the system keeps pending (in progress, or refused for
// now because the app's listen backlog is full), and a descriptor while the process or the
// system has none free.
asio::awaitable<std::error_code> connect(TimedConnection& connection,
                                         const asio::local::stream_protocol::endpoint& endpoint);

}  // namespace mcp_bridge
