/*
 * Gives write-zero failures their own error category, so that failure_of can tell them apart from
 * system errors, which keep their code.
 */
#include "mcp_bridge/bridge_error.hpp"

namespace mcp_bridge {

namespace {

class WriteZeroCategory : public std::error_category {
 public:
  const char* name() const noexcept override { return "mcp_bridge.write"; }
  std::string message(int /*value*/) const override { return "failed to write whole buffer"; }
};

const WriteZeroCategory write_zero_category;

}  // namespace

std::error_code write_zero_error() {
  return {1, write_zero_category};
}

BridgeError failure_of(const std::error_code& ec) {
  // Categories compare by the identity of the single object; the value 1 is never looked at.
  if (ec.category() == write_zero_category) {
    return {BridgeErrorKind::write_zero, {}, ec.message()};
  }
  return {BridgeErrorKind::io, ec, ec.message()};
}

}  // namespace mcp_bridge
