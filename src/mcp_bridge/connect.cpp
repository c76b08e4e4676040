#include "mcp_bridge/connect.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <cerrno>
#include <chrono>

#include "asio_compat/asio_compat.hpp"
#include "mcp_bridge/descriptor_waiters.hpp"

namespace mcp_bridge {

namespace {

using namespace std::chrono_literals;
using asio::local::stream_protocol;
using Clock = TimedConnection::Clock;
constexpr auto no_throw = asio_compat::as_tuple(asio::use_awaitable);

// Nothing signals when a full backlog has room again, so a refused attempt is repeated after
// a pause that grows from the first to the longest.
constexpr std::chrono::milliseconds first_pause = 1ms;
constexpr std::chrono::milliseconds longest_pause = 50ms;

// A descriptor freed by another exchange wakes a waiter at once; these polls find those freed
// elsewhere in the process or the system.
constexpr std::chrono::milliseconds first_descriptor_poll = 10ms;
constexpr std::chrono::milliseconds longest_descriptor_poll = 500ms;

std::error_code system_error(int number) {
  return {number, std::system_category()};
}

// Errors are compared by number, as the system gave them: connect's error comes from errno.
bool in_progress(const std::error_code& attempt) {
  return attempt.category() == std::system_category() &&
         (attempt.value() == EINPROGRESS || attempt.value() == EINTR);
}

// Whether `attempt`, the error of a connect attempt, leaves the connection pending: in progress,
// or refused for now because the app's listen backlog is full.
bool connection_pending(const std::error_code& attempt) {
  return in_progress(attempt) || (attempt.category() == std::system_category() &&
                                  (attempt.value() == EAGAIN || attempt.value() == EWOULDBLOCK));
}

std::error_code open(stream_protocol::socket& socket) {
  std::error_code ec;
  socket.open(stream_protocol(), ec);
  if (!ec) {
    socket.non_blocking(true, ec);
  }
  return ec;
}

// One non-blocking attempt on an open socket. Asio's own connect cannot be used: it takes
// EAGAIN for a connection in progress and reports the still unconnected socket as connected.
std::error_code connect_once(stream_protocol::socket& socket,
                             const stream_protocol::endpoint& endpoint) {
  if (::connect(socket.native_handle(), endpoint.data(), static_cast<socklen_t>(endpoint.size())) ==
      0) {
    return {};
  }
  return system_error(errno);
}

std::error_code pending_connection_error(int fd) {
  int error = 0;
  socklen_t length = sizeof error;
  if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
    return system_error(errno);
  }
  return system_error(error);
}

// Opens the socket once a descriptor is free, in the queue of exchanges waiting for one.
asio::awaitable<std::error_code> open_when_a_descriptor_is_free(TimedConnection& connection) {
  descriptor_waiters::Place place(connection.socket().get_executor());
  for (auto poll = first_descriptor_poll;; poll = std::min(poll * 2, longest_descriptor_poll)) {
    // Tried again once in the queue: a descriptor freed before is not announced to it.
    const std::error_code ec = open(connection.socket());
    if (!descriptor_waiters::out_of_descriptors(ec)) {
      co_return ec;
    }
    co_await place.wait(std::min(Clock::now() + poll, connection.deadline()));
    if (connection.deadline_passed()) {
      co_return asio::error::timed_out;
    }
  }
}

// Waits for a connection that `attempt` left pending.
asio::awaitable<std::error_code> connect_while_pending(TimedConnection& connection,
                                                       const stream_protocol::endpoint& endpoint,
                                                       std::error_code attempt) {
  stream_protocol::socket& socket = connection.socket();
  asio::steady_timer pause(socket.get_executor());
  for (auto next_pause = first_pause;; next_pause = std::min(next_pause * 2, longest_pause)) {
    if (in_progress(attempt)) {
      // The connection completes in the background; the socket turns writable when it has.
      auto [ec] = co_await socket.async_wait(asio::socket_base::wait_write, no_throw);
      co_return ec ? ec : pending_connection_error(socket.native_handle());
    }
    if (!connection_pending(attempt)) {
      co_return attempt;
    }
    pause.expires_at(std::min(Clock::now() + next_pause, connection.deadline()));
    auto [ec] = co_await pause.async_wait(no_throw);
    if (ec) {
      co_return ec;
    }
    if (connection.deadline_passed()) {
      co_return asio::error::timed_out;
    }
    attempt = connect_once(socket, endpoint);
  }
}

}  // namespace

std::error_code connect_at_once(TimedConnection& connection,
                                const stream_protocol::endpoint& endpoint) {
  const std::error_code ec = open(connection.socket());
  return ec ? ec : connect_once(connection.socket(), endpoint);
}

bool worth_waiting_for(const std::error_code& attempt) {
  return descriptor_waiters::out_of_descriptors(attempt) || connection_pending(attempt);
}

asio::awaitable<std::error_code> finish_connecting(TimedConnection& connection,
                                                   const stream_protocol::endpoint& endpoint,
                                                   std::error_code attempt) {
  if (descriptor_waiters::out_of_descriptors(attempt)) {
    attempt = co_await open_when_a_descriptor_is_free(connection);
    if (!attempt) {
      attempt = connect_once(connection.socket(), endpoint);
    }
  }
  if (connection_pending(attempt)) {
    attempt = co_await connect_while_pending(connection, endpoint, attempt);
  }
  co_return attempt;
}

}  // namespace mcp_bridge
