#include "mcp_bridge/exchange.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <exception>
#include <memory>
#include <string_view>

#include "asio_compat/asio_compat.hpp"
#include "json_text/utf8.hpp"
#include "mcp_bridge/connect.hpp"

namespace mcp_bridge {

namespace {

using asio::local::stream_protocol;
using Outcome = tl::expected<Answer, BridgeError>;
constexpr auto no_throw = asio_compat::as_tuple(asio::use_awaitable);

tl::unexpected<BridgeError> system_failure(const std::error_code& ec) {
  return tl::unexpected(BridgeError{BridgeErrorKind::io, ec, ec.message()});
}

// The connection and whether its deadline passed. Shared with the deadline's handler, which
// may run after the exchange has ended.
struct Connection {
  explicit Connection(const asio::any_io_executor& executor) : socket(executor) {}
  stream_protocol::socket socket;
  bool expired = false;
};

// Continues after partial writes. A write that takes nothing ends the exchange: waiting for
// room again would only repeat it.
asio::awaitable<tl::expected<void, BridgeError>> write_line(stream_protocol::socket& socket,
                                                            std::string_view line) {
  while (!line.empty()) {
    auto [ec, written] =
        co_await socket.async_write_some(asio::buffer(line.data(), line.size()), no_throw);
    if (ec) {
      co_return system_failure(ec);
    }
    if (written == 0) {
      co_return tl::unexpected(
          BridgeError{BridgeErrorKind::write_zero, {}, "failed to write whole buffer"});
    }
    line.remove_prefix(written);
  }
  co_return tl::expected<void, BridgeError>{};
}

// Bytes up to (without) the first line feed, or up to the end of the stream.
asio::awaitable<Outcome> read_first_line(stream_protocol::socket& socket) {
  Answer answer;
  for (std::size_t scanned = 0;;) {
    const std::span<char> room = answer.bytes.free_space();
    auto [ec, count] =
        co_await socket.async_read_some(asio::buffer(room.data(), room.size()), no_throw);
    answer.bytes.commit(count);
    const std::string_view received = answer.bytes.received();
    if (const auto end = received.find('\n', scanned); end != std::string_view::npos) {
      answer.text = received.substr(0, end);
      co_return answer;
    }
    scanned = received.size();
    if (ec == asio::error::eof) {
      answer.text = received;
      co_return answer;
    }
    if (ec) {
      co_return system_failure(ec);
    }
  }
}

asio::awaitable<Outcome> converse(Connection& connection, const Endpoint& endpoint,
                                  const std::string& request_line) {
  stream_protocol::socket& socket = connection.socket;
  if (auto ec = co_await connect_while_pending(socket, endpoint, connection.expired)) {
    co_return system_failure(ec);
  }
  // No half-close afterwards: the app answers after one line, not at the end of the stream.
  if (auto written = co_await write_line(socket, request_line); !written) {
    co_return tl::unexpected(std::move(written).error());
  }
  auto answer = co_await read_first_line(socket);
  if (!answer) {
    co_return answer;
  }
  if (const auto offset = json_text::invalid_utf8_offset(answer->text)) {
    co_return tl::unexpected(
        BridgeError{BridgeErrorKind::invalid_data,
                    {},
                    "the answer is not valid UTF-8 (byte " + std::to_string(*offset) + ")"});
  }
  answer->text = json_text::trim_unicode_whitespace(answer->text);
  co_return answer;
}

}  // namespace

BridgeError timed_out_error() {
  return {BridgeErrorKind::timed_out, {}, "app did not reply"};
}

asio::awaitable<Outcome> exchange_line(const Endpoint& endpoint, std::string request_line,
                                       std::chrono::steady_clock::time_point deadline) {
  try {
    const auto executor = co_await asio::this_coro::executor;
    const auto connection = std::make_shared<Connection>(executor);
    // At the deadline the connection's waits end as aborted; the connection closes when the
    // last of this frame and the handler lets it go.
    asio::steady_timer clock(executor, deadline);
    clock.async_wait([connection](std::error_code ec) {
      if (!ec) {
        connection->expired = true;
        connection->socket.cancel(ec);
      }
    });
    Outcome outcome = co_await converse(*connection, endpoint, request_line);
    if (connection->expired) {
      co_return tl::unexpected(timed_out_error());
    }
    co_return outcome;
  } catch (const std::exception& e) {
    // Only resource exhaustion can get here: every operation reports its error as a value.
    co_return tl::unexpected(BridgeError{BridgeErrorKind::io, {}, e.what()});
  }
}

}  // namespace mcp_bridge
