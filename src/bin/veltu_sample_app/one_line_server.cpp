/*
 * Serves a Unix-domain socket where each connection carries exactly one request line. The shared
 * State outlives the OneLineServer handle for as long as any coroutine still holds it. accept_loop
 * starts one serve coroutine per connection and records the connection in `open`, so that stop can
 * close it. serve reads up to the limit, hands the line or an overflow to the conversation, then
 * closes the connection and removes it from `open`.
 */
#include "bin/veltu_sample_app/one_line_server.hpp"

#include <asio/co_spawn.hpp>
#include <asio/read_until.hpp>
#include <asio/use_awaitable.hpp>
#include <set>

#include "asio_compat/asio_compat.hpp"

namespace one_line_server {
namespace {

using asio::local::stream_protocol;
// Completion tokens in this form return the error code in a tuple instead of throwing it.
constexpr auto no_throw = asio_compat::as_tuple(asio::use_awaitable);

// Nothing may escape onto the io thread: that would end the whole process.
constexpr auto ignore_failure = [](const std::exception_ptr&) {};

}  // namespace

struct OneLineServer::State : std::enable_shared_from_this<State> {
  State(asio::io_context& io, Conversation c, std::size_t max)
      : io(io), acceptor(io), conversation(std::move(c)), max_line_bytes(max) {}

  asio::io_context& io;
  stream_protocol::acceptor acceptor;
  Conversation conversation;
  std::size_t max_line_bytes;
  std::set<std::shared_ptr<Connection>> open;  // touched only on the io thread

  asio::awaitable<void> accept_loop() {
    // Each coroutine holds its own reference to State, so the acceptor and the set outlive the
    // server object until the coroutine ends.
    auto self = shared_from_this();
    for (;;) {
      auto [ec, socket] = co_await acceptor.async_accept(no_throw);
      // Cancellation, or a closed acceptor, is how stop ends this loop.
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) {
        co_return;
      }
      if (ec) {
        continue;  // a failed accept (e.g. out of descriptors) must not end the server
      }
      auto connection = std::make_shared<Connection>(std::move(socket));
      open.insert(connection);
      asio::co_spawn(io, serve(connection), ignore_failure);
    }
  }

  asio::awaitable<void> serve(std::shared_ptr<Connection> c) {
    auto self = shared_from_this();
    try {
      std::string input;
      auto [ec, length] = co_await asio::async_read_until(
          c->socket, asio::dynamic_buffer(input, max_line_bytes), '\n', no_throw);
      // A closed socket means the server stopped while this read was completing.
      if (c->socket.is_open()) {
        if (!ec) {
          // The length includes the line feed, which is dropped here. Any bytes read past the line
          // feed are discarded as well, and a carriage return before it stays in the line.
          input.resize(length - 1);
          co_await conversation(*c, std::move(input));
        } else if (ec == asio::error::not_found) {
          co_await conversation(*c, std::nullopt);
        }
      }
    } catch (const std::exception&) {
      // A throwing conversation only costs its own connection.
    }
    asio::error_code ignored;
    c->socket.close(ignored);
    open.erase(c);
  }

  // Cancelling each timer wakes a conversation that is waiting on it, and closing the acceptor
  // ends accept_loop with operation_aborted.
  void stop() {
    for (const auto& c : open) {
      asio::error_code ignored;
      c->timer.cancel();
      c->socket.close(ignored);
    }
    asio::error_code ignored;
    acceptor.close(ignored);
  }
};

OneLineServer::OneLineServer(asio::io_context& io, const std::string& socket_path,
                             Conversation conversation, std::size_t max_line_bytes)
    : state_(std::make_shared<State>(io, std::move(conversation), max_line_bytes)) {
  const stream_protocol::endpoint endpoint(socket_path);
  state_->acceptor.open(endpoint.protocol());
  state_->acceptor.bind(endpoint);
  state_->acceptor.listen(asio::socket_base::max_listen_connections);
  asio::co_spawn(io, state_->accept_loop(), ignore_failure);
}

OneLineServer::~OneLineServer() = default;

void OneLineServer::stop() {
  state_->stop();
}

}  // namespace one_line_server
