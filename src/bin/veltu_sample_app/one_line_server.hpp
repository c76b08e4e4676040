#pragma once

#include <asio/awaitable.hpp>
#include <asio/io_context.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/steady_timer.hpp>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace one_line_server {

// One accepted connection, with a timer for whatever waiting its conversation does; both are
// closed or cancelled when the server stops.
struct Connection {
  explicit Connection(asio::local::stream_protocol::socket s)
      : socket(std::move(s)), timer(socket.get_executor()) {}
  asio::local::stream_protocol::socket socket;
  asio::steady_timer timer;
};

// What to do with the request line read from a connection: nullopt when the line was longer
// than the server's limit. The connection is closed when the conversation returns.
using Conversation =
    std::function<asio::awaitable<void>(Connection& connection, std::optional<std::string> line)>;

// The app's side of the bridge framing: listens on a Unix-domain socket and, on each
// connection, reads one request line and lets the conversation answer it. Any number of
// connections are served at once on the io_context's thread. A failed accept or a throwing
// conversation costs only its own connection.
class OneLineServer {
 public:
  // Binds and listens at once; throws std::system_error when the path cannot be bound.
  OneLineServer(asio::io_context& io, const std::string& socket_path, Conversation conversation,
                std::size_t max_line_bytes);
  ~OneLineServer();
  OneLineServer(const OneLineServer&) = delete;
  OneLineServer& operator=(const OneLineServer&) = delete;

  // Closes the listening socket and every open connection. Call on the io_context's thread.
  void stop();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace one_line_server
