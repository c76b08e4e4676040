#include "mcp_bridge/line_io.hpp"

#include <asio/use_awaitable.hpp>

#include "asio_compat/asio_compat.hpp"

namespace mcp_bridge {

namespace {

constexpr auto no_throw = asio_compat::as_tuple(asio::use_awaitable);

// What a step returns instead of beginning a wait that nothing would end.
tl::unexpected<BridgeError> ended_by_deadline() {
  return tl::unexpected(system_failure(asio::error::operation_aborted));
}

}  // namespace

asio::awaitable<tl::expected<void, BridgeError>> write_line(TimedConnection& connection,
                                                            std::string line) {
  auto& socket = connection.socket();
  // Written at once where the socket has room, as it nearly always has, so that the write
  // costs no trip through the loop.
  for (std::string_view rest = line; !rest.empty();) {
    std::error_code ec;
    const std::size_t written = socket.write_some(asio::buffer(rest.data(), rest.size()), ec);
    if (ec == asio::error::would_block) {
      if (connection.timed_out()) {
        co_return ended_by_deadline();
      }
      auto [wait_ec] = co_await socket.async_wait(asio::socket_base::wait_write, no_throw);
      if (wait_ec) {
        co_return tl::unexpected(system_failure(wait_ec));
      }
      continue;
    }
    if (ec) {
      co_return tl::unexpected(system_failure(ec));
    }
    if (written == 0) {
      co_return tl::unexpected(
          BridgeError{BridgeErrorKind::write_zero, {}, "failed to write whole buffer"});
    }
    rest.remove_prefix(written);
  }
  co_return tl::expected<void, BridgeError>{};
}

asio::awaitable<tl::expected<std::string_view, BridgeError>> read_line(TimedConnection& connection,
                                                                       AnswerBuffer& answer) {
  auto& socket = connection.socket();
  for (std::size_t scanned = 0;;) {
    if (connection.timed_out()) {
      co_return ended_by_deadline();
    }
    const std::span<char> room = answer.free_space();
    auto [ec, count] =
        co_await socket.async_read_some(asio::buffer(room.data(), room.size()), no_throw);
    answer.commit(count);
    const std::string_view received = answer.received();
    if (const auto end = received.find('\n', scanned); end != std::string_view::npos) {
      co_return received.substr(0, end);
    }
    scanned = received.size();
    if (ec == asio::error::eof) {
      co_return received;
    }
    if (ec) {
      co_return tl::unexpected(system_failure(ec));
    }
  }
}

}  // namespace mcp_bridge
