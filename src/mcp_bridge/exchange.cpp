#include "mcp_bridge/exchange.hpp"

#include <asio/this_coro.hpp>
#include <exception>
#include <string>
#include <string_view>

#include "json_text/utf8.hpp"
#include "mcp_bridge/answer_buffer.hpp"
#include "mcp_bridge/connect.hpp"
#include "mcp_bridge/line_io.hpp"
#include "mcp_bridge/timed_connection.hpp"
#include "mcp_bridge/wire_codec.hpp"

namespace mcp_bridge {

namespace {

BridgeError timed_out_error() {
  return {BridgeErrorKind::timed_out, {}, "app did not reply"};
}

// How a step's failure ends the exchange: once the deadline has passed, whatever went wrong
// reads as the time-out.
tl::unexpected<BridgeError> failed(const TimedConnection& connection, BridgeError error) {
  return tl::unexpected(connection.deadline_passed() ? timed_out_error() : std::move(error));
}

// The client the request speaks for: a named caller's own, or the session's as the identity
// cell holds it now. Read when the exchange starts, not when it was created: a request that
// waited to start still carries an identity offered meanwhile.
void fill_client(BridgeRequest& request, Caller& caller, const IdentityCell& identity) {
  if (auto* named = std::get_if<RequestClient>(&caller)) {
    request.client = std::move(named->identity);
  } else if (const ClientIdentity* known = identity.get()) {
    request.client = *known;
  }
}

// The request as its line, encoded before connecting so that the app never sees a connection
// without a request; the request's tree goes as soon as its line exists.
tl::expected<std::string, BridgeError> encode(BridgeRequest& request) {
  auto line = encode_request(request);
  request = BridgeRequest{};
  if (!line) {
    return tl::unexpected(BridgeError{BridgeErrorKind::invalid_data, {}, std::move(line).error()});
  }
  return std::move(*line);
}

// The answer line trimmed of Unicode white space and decoded. Text that is not UTF-8 fails
// every decoder, which checks it anyway; only then is it looked for again, to be named as the
// reason. The limit covers decoding too.
template <class Reply>
tl::expected<Reply, BridgeError> decode_in_time(const TimedConnection& connection,
                                                std::string_view line, Decoder<Reply> decode) {
  auto decoded = decode(json_text::trim_unicode_whitespace(line));
  if (connection.deadline_passed()) {
    return tl::unexpected(timed_out_error());
  }
  if (decoded) {
    return std::move(*decoded);
  }
  if (const auto offset = json_text::invalid_utf8_offset(line)) {
    return tl::unexpected(
        BridgeError{BridgeErrorKind::invalid_data,
                    {},
                    "the answer is not valid UTF-8 (byte " + std::to_string(*offset) + ")"});
  }
  return tl::unexpected(BridgeError{BridgeErrorKind::invalid_data, {}, std::move(decoded).error()});
}

}  // namespace

template <class Reply>
asio::awaitable<tl::expected<Reply, BridgeError>> exchange(
    const tl::expected<Endpoint, BridgeError>& endpoint, const IdentityCell& identity,
    Caller caller, BridgeRequest request, std::chrono::milliseconds limit, Decoder<Reply> decode) {
  fill_client(request, caller, identity);
  const auto deadline = TimedConnection::Clock::now() + limit;
  if (!endpoint) {
    co_return tl::unexpected(endpoint.error());
  }
  auto request_line = encode(request);
  if (!request_line) {
    co_return tl::unexpected(std::move(request_line).error());
  }
  try {
    // Held apart from the frame, which stays small enough to be reused by the next call: a
    // frame of more than 1020 bytes is allocated anew each time.
    const auto connection = TimedConnection::start(co_await asio::this_coro::executor, deadline);
    std::error_code ec = connect_at_once(*connection, *endpoint);
    if (worth_waiting_for(ec)) {
      ec = co_await finish_connecting(*connection, *endpoint, ec);
    }
    if (!ec) {
      const std::size_t written = write_at_once(*connection, *request_line, ec);
      if (!ec && written < request_line->size()) {
        ec = co_await write_rest(*connection, std::string_view(*request_line).substr(written));
      }
    }
    std::string().swap(*request_line);  // sent: a call waiting for its answer keeps no copy
    AnswerBuffer answer;
    if (!ec) {
      ec = co_await read_line(*connection, answer);
    }
    if (ec) {
      co_return failed(*connection, failure_of(ec));
    }
    co_return decode_in_time(*connection, answer.first_line(), decode);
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
