#include "mcp_bridge/connect.hpp"

#include <sys/socket.h>

#include <algorithm>
#include <asio/redirect_error.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <cerrno>
#include <chrono>

namespace mcp_bridge {

namespace {

using namespace std::chrono_literals;

// Nothing signals when a full backlog has room again, so a refused attempt is repeated after
// a pause that grows from the first to the longest.
constexpr std::chrono::milliseconds first_pause = 1ms;
constexpr std::chrono::milliseconds longest_pause = 50ms;

std::error_code system_error(int number) {
  return {number, std::system_category()};
}

// Errors are compared by number, as the system gave them: connect's error comes from errno.
bool in_progress(const std::error_code& attempt) {
  return attempt.category() == std::system_category() &&
         (attempt.value() == EINPROGRESS || attempt.value() == EINTR);
}

// One non-blocking attempt on an open socket. Asio's own connect cannot be used: it takes
// EAGAIN for a connection in progress and reports the still unconnected socket as connected.
std::error_code connect_once(asio::local::stream_protocol::socket& socket,
                             const asio::local::stream_protocol::endpoint& endpoint) {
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

}  // namespace

std::error_code open_and_connect(asio::local::stream_protocol::socket& socket,
                                 const asio::local::stream_protocol::endpoint& endpoint) {
  std::error_code ec;
  socket.open(endpoint.protocol(), ec);
  if (!ec) {
    socket.non_blocking(true, ec);
  }
  return ec ? ec : connect_once(socket, endpoint);
}

bool connection_pending(const std::error_code& attempt) {
  if (attempt.category() != std::system_category()) {
    return false;
  }
  const int number = attempt.value();
  return in_progress(attempt) || number == EAGAIN || number == EWOULDBLOCK;
}

asio::awaitable<std::error_code> connect_while_pending(
    asio::local::stream_protocol::socket& socket,
    const asio::local::stream_protocol::endpoint& endpoint, std::error_code attempt,
    const bool& given_up) {
  std::error_code ec;
  asio::steady_timer pause(socket.get_executor());
  auto next_pause = first_pause;
  for (;;) {
    if (in_progress(attempt)) {
      // The connection completes in the background; the socket turns writable when it has.
      co_await socket.async_wait(asio::socket_base::wait_write,
                                 asio::redirect_error(asio::use_awaitable, ec));
      co_return ec ? ec : pending_connection_error(socket.native_handle());
    }
    if (!connection_pending(attempt)) {
      co_return attempt;
    }
    pause.expires_after(next_pause);
    co_await pause.async_wait(asio::redirect_error(asio::use_awaitable, ec));
    if (ec) {
      co_return ec;
    }
    if (given_up) {
      co_return asio::error::operation_aborted;
    }
    next_pause = std::min(next_pause * 2, longest_pause);
    attempt = connect_once(socket, endpoint);
  }
}

}  // namespace mcp_bridge
