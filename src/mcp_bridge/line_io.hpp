#pragma once

#include <asio/awaitable.hpp>
#include <cstddef>
#include <string_view>
#include <system_error>

#include "mcp_bridge/answer_buffer.hpp"
#include "mcp_bridge/timed_connection.hpp"

// The two steps of an exchange on its connected socket. They report failures as error codes
// (bridge_error.hpp), and neither begins a wait on the socket once the connection's deadline has
// ended its waits.
namespace mcp_bridge {

// Writing the request line, continuing after partial writes, in two parts so that the common
// case costs no coroutine of its own. A write that takes nothing fails with write_zero_error(),
// since waiting for room would repeat it. Nothing else is sent: no half-close after the line, as
// the app answers after one line, not at the end of the stream.

// Writes as much of `line` as the socket takes without waiting, as it nearly always takes all:
// how many bytes it took.
std::size_t write_at_once(TimedConnection& connection, std::string_view line, std::error_code& ec);

// Writes `rest`, waiting for room as often as it takes.
asio::awaitable<std::error_code> write_rest(TimedConnection& connection, std::string_view rest);

// Reads up to the end of the first answer line, or of the stream when the app closes first, into
// `answer`, which then holds that line.
asio::awaitable<std::error_code> read_line(TimedConnection& connection, AnswerBuffer& answer);

}  // namespace mcp_bridge
