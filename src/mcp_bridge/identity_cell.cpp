/*
 * Publishes one identity once: offer claims the empty cell by compare-and-swap, writes the value,
 * then marks it full; get reads the value only from a full cell.
 */
#include "mcp_bridge/identity_cell.hpp"

#include <utility>

namespace mcp_bridge {

bool IdentityCell::offer(ClientIdentity identity) {
  State expected = State::empty;
  if (!state_.compare_exchange_strong(expected, State::filling, std::memory_order_acquire)) {
    return false;
  }
  value_.emplace(std::move(identity));
  state_.store(State::full, std::memory_order_release);
  return true;
}

const ClientIdentity* IdentityCell::get() const {
  return state_.load(std::memory_order_acquire) == State::full ? &*value_ : nullptr;
}

}  // namespace mcp_bridge
