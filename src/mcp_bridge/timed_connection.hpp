#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/local/stream_protocol.hpp>
#include <asio/steady_timer.hpp>
#include <chrono>
#include <memory>

namespace mcp_bridge {

// The socket of one exchange and the exchange's deadline, the one owner of its time limit. At
// the deadline every wait on the socket ends as aborted; a wait on anything else is taken no
// further than deadline(). The socket is closed with the connection, and a descriptor freed so
// is offered to the exchanges waiting for one (descriptor_waiters.hpp).
class TimedConnection {
 public:
  using Clock = std::chrono::steady_clock;

  // A connection whose deadline is armed. The deadline's handler may run after the exchange
  // has ended, so it holds the connection weakly: the connection, and with it the deadline,
  // goes as soon as the exchange lets go of it.
  static std::shared_ptr<TimedConnection> start(const asio::any_io_executor& executor,
                                                Clock::time_point deadline);

  TimedConnection(const asio::any_io_executor& executor, Clock::time_point deadline);
  ~TimedConnection();
  TimedConnection(const TimedConnection&) = delete;
  TimedConnection& operator=(const TimedConnection&) = delete;

  asio::local::stream_protocol::socket& socket() { return socket_; }
  Clock::time_point deadline() const { return deadline_; }

  // The deadline's handler has run: a wait on the socket begun from now on would not be ended
  // by it. Costs no look at the clock.
  bool timed_out() const { return timed_out_; }
  // The deadline has passed, whether or not its handler has run yet.
  bool deadline_passed() const { return timed_out_ || Clock::now() >= deadline_; }

 private:
  asio::local::stream_protocol::socket socket_;
  asio::steady_timer clock_;
  Clock::time_point deadline_;
  bool timed_out_ = false;
};

}  // namespace mcp_bridge
