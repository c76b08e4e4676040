#include "mcp_bridge/exchange.hpp"

#include <asio/steady_timer.hpp>
#include <asio/this_coro.hpp>
#include <asio/use_awaitable.hpp>
#include <exception>
#include <memory>
#include <string_view>

#include "asio_compat/asio_compat.hpp"
#include "json_text/utf8.hpp"
#include "mcp_bridge/answer_buffer.hpp"
#include "mcp_bridge/connect.hpp"
#include "mcp_bridge/wire_codec.hpp"

namespace mcp_bridge {

namespace {

using asio::local::stream_protocol;
constexpr auto no_throw = asio_compat::as_tuple(asio::use_awaitable);

tl::unexpected<BridgeError> system_failure(const std::error_code& ec) {
  return tl::unexpected(BridgeError{BridgeErrorKind::io, ec, ec.message()});
}

// The connection, its deadline and whether that passed. The deadline's handler may run after
// the exchange has ended, so it holds the connection weakly: the connection closes, and its
// deadline is let go, as soon as the exchange ends.
struct Connection {
  Connection(const asio::any_io_executor& executor, std::chrono::steady_clock::time_point deadline)
      : socket(executor), clock(executor, deadline) {}
  stream_protocol::socket socket;
  asio::steady_timer clock;
  bool expired = false;
};

BridgeError timed_out_error() {
  return {BridgeErrorKind::timed_out, {}, "app did not reply"};
}

}  // namespace

template <class Reply>
asio::awaitable<tl::expected<Reply, BridgeError>> exchange(
    const tl::expected<Endpoint, BridgeError>& endpoint, const IdentityCell& identity,
    Caller caller, BridgeRequest request, std::chrono::milliseconds limit, Decoder<Reply> decode) {
  if (auto* named = std::get_if<RequestClient>(&caller)) {
    request.client = std::move(named->identity);
  } else if (const ClientIdentity* known = identity.get()) {
    // Read when the exchange starts, not when it was created: a request that waited to start
    // still carries an identity offered meanwhile.
    request.client = *known;
  }
  const auto deadline = std::chrono::steady_clock::now() + limit;
  if (!endpoint) {
    co_return tl::unexpected(endpoint.error());
  }
  // Encoded before connecting, so the app never sees a connection without a request; the
  // request's tree goes as soon as its line is written.
  auto request_line = encode_request(request);
  request = BridgeRequest{};
  if (!request_line) {
    co_return tl::unexpected(
        BridgeError{BridgeErrorKind::invalid_data, {}, std::move(request_line).error()});
  }
  try {
    const auto executor = co_await asio::this_coro::executor;
    // Held apart from the frame, which stays small enough to be reused by the next call.
    const auto connection = std::make_shared<Connection>(executor, deadline);
    // At the deadline the connection's waits end as aborted.
    connection->clock.async_wait([weak = std::weak_ptr(connection)](std::error_code ec) {
      const auto alive = weak.lock();
      if (!ec && alive) {
        alive->expired = true;
        alive->socket.cancel(ec);
      }
    });
    // One frame for the whole conversation: a call in progress holds little.
    stream_protocol::socket& socket = connection->socket;
    std::error_code ec = open_and_connect(socket, *endpoint);
    if (connection_pending(ec)) {
      ec = co_await connect_while_pending(socket, *endpoint, ec, connection->expired);
    }
    // Written at once where the socket has room, as it nearly always has, so that the write
    // costs no trip through the loop. A write that takes nothing ends the exchange: waiting
    // for room would repeat it. No half-close after the line: the app answers after one line,
    // not at the end of the stream.
    for (std::string_view rest = *request_line; !ec && !rest.empty();) {
      const std::size_t written = socket.write_some(asio::buffer(rest.data(), rest.size()), ec);
      if (ec == asio::error::would_block) {
        auto [wait_ec] = co_await socket.async_wait(asio::socket_base::wait_write, no_throw);
        ec = wait_ec;
        continue;
      }
      if (!ec && written == 0) {
        co_return tl::unexpected(
            BridgeError{BridgeErrorKind::write_zero, {}, "failed to write whole buffer"});
      }
      rest.remove_prefix(written);
    }
    std::string().swap(*request_line);  // sent: a call waiting for its answer keeps no copy
    // The bytes up to (without) the first line feed, or up to the end of the stream.
    AnswerBuffer bytes;
    std::string_view line;
    for (std::size_t scanned = 0; !ec;) {
      const std::span<char> room = bytes.free_space();
      auto [read_ec, count] =
          co_await socket.async_read_some(asio::buffer(room.data(), room.size()), no_throw);
      bytes.commit(count);
      const std::string_view received = bytes.received();
      if (const auto end = received.find('\n', scanned); end != std::string_view::npos) {
        line = received.substr(0, end);
        break;
      }
      scanned = received.size();
      if (read_ec == asio::error::eof) {
        line = received;
        break;
      }
      ec = read_ec;
    }
    if (connection->expired) {
      co_return tl::unexpected(timed_out_error());
    }
    if (ec) {
      co_return system_failure(ec);
    }
    // Text that is not UTF-8 fails every decoder, which checks it anyway; only then is it
    // looked for again, to be named as the reason.
    auto decoded = decode(json_text::trim_unicode_whitespace(line));
    // The limit covers decoding too.
    if (std::chrono::steady_clock::now() > deadline) {
      co_return tl::unexpected(timed_out_error());
    }
    if (!decoded) {
      if (const auto offset = json_text::invalid_utf8_offset(line)) {
        co_return tl::unexpected(
            BridgeError{BridgeErrorKind::invalid_data,
                        {},
                        "the answer is not valid UTF-8 (byte " + std::to_string(*offset) + ")"});
      }
      co_return tl::unexpected(
          BridgeError{BridgeErrorKind::invalid_data, {}, std::move(decoded).error()});
    }
    co_return std::move(*decoded);
  } catch (const std::exception& e) {
    // Only resource exhaustion can get here: every operation reports its error as a value.
    co_return tl::unexpected(BridgeError{BridgeErrorKind::io, {}, e.what()});
  }
}

template asio::awaitable<tl::expected<McpReply, BridgeError>> exchange(
    const tl::expected<Endpoint, BridgeError>&, const IdentityCell&, Caller, BridgeRequest,
    std::chrono::milliseconds, Decoder<McpReply>);
template asio::awaitable<tl::expected<StartImportReply, BridgeError>> exchange(
    const tl::expected<Endpoint, BridgeError>&, const IdentityCell&, Caller, BridgeRequest,
    std::chrono::milliseconds, Decoder<StartImportReply>);

}  // namespace mcp_bridge
