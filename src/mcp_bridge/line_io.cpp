/*
 * Sends one request line out and reads one answer line in over the exchange's socket, checking the
 * connection's deadline before each wait.
 */
#include "mcp_bridge/line_io.hpp"

#include <asio/use_awaitable.hpp>

#include "asio_compat/asio_compat.hpp"
#include "mcp_bridge/bridge_error.hpp"

namespace mcp_bridge {

namespace {

// Completions hand back their error code in a tuple instead of throwing, so each step returns
// failures as values.
constexpr auto no_throw = asio_compat::as_tuple(asio::use_awaitable);

}  // namespace

std::size_t write_at_once(TimedConnection& connection, std::string_view line, std::error_code& ec) {
  std::size_t taken = 0;
  while (taken < line.size()) {
    const std::size_t written =
        connection.socket().write_some(asio::buffer(line.data() + taken, line.size() - taken), ec);
    // A full socket is not a failure. For example, if the socket takes 60 of 100 bytes and then
    // reports would_block, the call returns 60 with ec cleared, and write_rest waits and sends the
    // last 40.
    if (ec == asio::error::would_block) {
      ec.clear();
      break;
    }
    if (ec) {
      break;
    }
    if (written == 0) {
      ec = write_zero_error();
      break;
    }
    taken += written;
  }
  return taken;
}

asio::awaitable<std::error_code> write_rest(TimedConnection& connection, std::string_view rest) {
  std::error_code ec;
  while (!ec && !rest.empty()) {
    if (connection.timed_out()) {
      co_return asio::error::operation_aborted;
    }
    std::tie(ec) = co_await connection.socket().async_wait(asio::socket_base::wait_write, no_throw);
    if (!ec) {
      rest.remove_prefix(write_at_once(connection, rest, ec));
    }
  }
  co_return ec;
}

asio::awaitable<std::error_code> read_line(TimedConnection& connection, AnswerBuffer& answer) {
  for (;;) {
    if (connection.timed_out()) {
      co_return asio::error::operation_aborted;
    }
    const std::span<char> room = answer.free_space();
    auto [ec, count] = co_await connection.socket().async_read_some(
        asio::buffer(room.data(), room.size()), no_throw);
    // Bytes are committed before ec is checked, so data that arrives together with an error still
    // counts. End of stream ends the read with success, keeping whatever had arrived.
    if (answer.commit(count) || ec == asio::error::eof) {
      co_return std::error_code();
    }
    if (ec) {
      co_return ec;
    }
  }
}

}  // namespace mcp_bridge
