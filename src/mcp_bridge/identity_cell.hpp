#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "mcp_bridge/records.hpp"

namespace mcp_bridge {

// A thread-safe set-once cell: the first identity offered stays, later offers are dropped.
// Readers take no lock and see either nothing or the complete identity.
class IdentityCell {
 public:
  IdentityCell() = default;
  IdentityCell(const IdentityCell&) = delete;
  IdentityCell& operator=(const IdentityCell&) = delete;

  // True when this offer filled the cell.
  bool offer(ClientIdentity identity);
  // Null while the cell is empty.
  const ClientIdentity* get() const;

 private:
  enum class State : std::uint8_t { empty, filling, full };

  // Only the one offer that moves the state from empty writes the value, and it is read only
  // once the state says full.
  std::atomic<State> state_{State::empty};
  std::optional<ClientIdentity> value_;
};

}  // namespace mcp_bridge
