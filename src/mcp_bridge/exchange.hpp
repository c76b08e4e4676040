#pragma once

#include <asio/awaitable.hpp>
#include <asio/local/stream_protocol.hpp>
#include <chrono>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "mcp_bridge/answer_buffer.hpp"
#include "mcp_bridge/bridge_error.hpp"

namespace mcp_bridge {

using Endpoint = asio::local::stream_protocol::endpoint;

// The first line of an app's answer: `text` views the line in `bytes`, checked for UTF-8 and
// trimmed of Unicode white space.
struct Answer {
  AnswerBuffer bytes;
  std::string_view text;
};

BridgeError timed_out_error();

// One connection: connect, write `request_line`, read the first answer line, close. Runs on the
// awaiting coroutine's executor; the connection is closed on every path, also when the
// deadline passes or the awaiting coroutine is dropped.
asio::awaitable<tl::expected<Answer, BridgeError>> exchange_line(
    const Endpoint& endpoint, std::string request_line,
    std::chrono::steady_clock::time_point deadline);

}  // namespace mcp_bridge
