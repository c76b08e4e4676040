#pragma once

#include <asio/any_io_executor.hpp>
#include <asio/awaitable.hpp>
#include <chrono>
#include <memory>
#include <system_error>

// The exchanges of this process that wait for a file descriptor, oldest first. A process out of
// descriptors is like an app whose backlog is full: the connection is not refused, only not yet
// possible, so the exchange waits for a descriptor within its own deadline instead of failing.
namespace mcp_bridge::descriptor_waiters {

// Whether `ec`, the error of opening a socket, says that no descriptor is free: none left under
// the process's limit (EMFILE) or the system's (ENFILE).
bool out_of_descriptors(const std::error_code& ec);

// Called after an exchange closed its socket: wakes the oldest waiter not yet woken, if any.
// Costs one atomic read while nobody waits.
void released();

// A place's node in the queue.
struct Waiter;

// One exchange's place in the queue, held while it waits and tries. A waiter is woken when a
// descriptor is released, and by each waiter that leaves the queue (with a descriptor, at its
// deadline or dropped), since more may have been freed, also by others than exchanges. Used on
// the waiting exchange's strand only.
class Place {
 public:
  explicit Place(const asio::any_io_executor& executor);
  ~Place();
  Place(const Place&) = delete;
  Place& operator=(const Place&) = delete;

  // Waits until woken, or until `until` at the latest; a release from now on wakes this place
  // again.
  asio::awaitable<void> wait(std::chrono::steady_clock::time_point until);

 private:
  std::unique_ptr<Waiter> waiter_;
};

}  // namespace mcp_bridge::descriptor_waiters
