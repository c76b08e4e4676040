#pragma once

#include <string>
#include <system_error>

namespace mcp_bridge {

enum class BridgeErrorKind {
  io,            // reported by the system; `system` holds the error
  timed_out,     // the exchange's time limit passed
  invalid_data,  // the answer is not UTF-8 or does not decode
  write_zero,    // the socket accepted zero bytes of the request
};

// The failure of one exchange. For diagnostics only: no caller shows it to the MCP client.
struct BridgeError {
  BridgeErrorKind kind = BridgeErrorKind::io;
  std::error_code system;
  std::string message;
};

// How a step of the exchange says that the socket accepted zero bytes of the request: steps
// report their failures as error codes, which keep the exchange's coroutine frame small.
std::error_code write_zero_error();

// The failure a step's error code stands for: WriteZero for write_zero_error(), otherwise a
// failure the system reported, with its own description.
BridgeError failure_of(const std::error_code& ec);

}  // namespace mcp_bridge
