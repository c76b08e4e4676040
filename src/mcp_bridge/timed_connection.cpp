/*
 * Ties a socket to a timer whose expiry cancels the socket's pending waits, and closes the socket
 * when the connection is destroyed.
 */
#include "mcp_bridge/timed_connection.hpp"

#include <system_error>

#include "mcp_bridge/descriptor_waiters.hpp"

namespace mcp_bridge {

std::shared_ptr<TimedConnection> TimedConnection::start(const asio::any_io_executor& executor,
                                                        Clock::time_point deadline) {
  auto connection = std::make_shared<TimedConnection>(executor, deadline);
  connection->clock_.async_wait([weak = std::weak_ptr(connection)](std::error_code ec) {
    const auto alive = weak.lock();
    // An empty ec means the timer expired rather than being cancelled. The flag is set before the
    // cancel so that later checks of timed_out() see it as well.
    if (!ec && alive) {
      alive->timed_out_ = true;
      alive->socket_.cancel(ec);
    }
  });
  return connection;
}

TimedConnection::TimedConnection(const asio::any_io_executor& executor, Clock::time_point deadline)
    : socket_(executor), clock_(executor, deadline), deadline_(deadline) {}

TimedConnection::~TimedConnection() {
  // Only an opened socket holds a descriptor, so only then is one reported as released.
  if (socket_.is_open()) {
    std::error_code ignored;
    socket_.close(ignored);
    descriptor_waiters::released();
  }
}

}  // namespace mcp_bridge
