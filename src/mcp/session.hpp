#pragma once

#include <asio/io_context.hpp>
#include <cstddef>
#include <tl/expected.hpp>

#include "mcp/incoming_message.hpp"
#include "mcp/line_buffer.hpp"
#include "mcp/server_handler.hpp"
#include "mcp/session_failure.hpp"

namespace mcp {

// Beyond these, standard input is not read until the count drops, so that memory stays bounded
// whatever the client does.
inline constexpr std::size_t max_requests_in_progress = 1024;
// Request lines held by the requests in progress; one longer line is still taken alone.
inline constexpr std::size_t max_request_bytes_in_progress = std::size_t{64} << 20;
// Answers written but not yet taken by the client.
inline constexpr std::size_t max_waiting_answer_bytes = std::size_t{4} << 20;

struct SessionLimits {
  std::size_t max_line_bytes = mcp::max_line_bytes;
  int max_nesting_depth = mcp::max_nesting_depth;
  std::size_t max_requests_in_progress = mcp::max_requests_in_progress;
  std::size_t max_request_bytes_in_progress = mcp::max_request_bytes_in_progress;
  std::size_t max_waiting_answer_bytes = mcp::max_waiting_answer_bytes;
};

// Serves one MCP session, newline-delimited JSON-RPC 2.0 from `in_fd` to `out_fd`, on `loop`,
// which it runs on the calling thread until the session is over. Each request after the
// handshake runs as its own task on the loop and is answered when ready, so answers may leave
// in any order; `notifications/cancelled` stops a request in progress, which then goes
// unanswered.
//
// The session is over when input has ended and every request in progress has been answered
// and written, or at once when the client stops taking output (its requests are abandoned).
// Fails when the handshake did not complete or reading the input failed.
tl::expected<void, SessionFailure> serve_session(ServerHandler& handler, asio::io_context& loop,
                                                 int in_fd, int out_fd, SessionLimits limits = {});

}  // namespace mcp
