#pragma once

#include <asio/awaitable.hpp>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "mcp_bridge/answer_buffer.hpp"
#include "mcp_bridge/bridge_error.hpp"
#include "mcp_bridge/timed_connection.hpp"

// The two steps of an exchange on its connected socket. Neither begins a wait on the socket
// once the connection's deadline has ended its waits.
namespace mcp_bridge {

// Writes the whole request line, continuing after partial writes, and lets go of it: a call
// waiting for its answer keeps no copy. A write that takes nothing fails with WriteZero, since
// waiting for room would repeat it. Nothing else is sent: no half-close after the line, as the
// app answers after one line, not at the end of the stream.
asio::awaitable<tl::expected<void, BridgeError>> write_line(TimedConnection& connection,
                                                            std::string line);

// The bytes of the first answer line without its line feed, or up to the end of the stream
// when the app closes first, read into `answer` and viewed there. Bytes after the line feed
// may have been read too; they are never used.
asio::awaitable<tl::expected<std::string_view, BridgeError>> read_line(TimedConnection& connection,
                                                                       AnswerBuffer& answer);

}  // namespace mcp_bridge
