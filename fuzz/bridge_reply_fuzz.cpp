// One answer line of the app, decoded as the bridge client does it for a call.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "mcp_bridge/strict_json.hpp"
#include "mcp_bridge/wire_codec.hpp"
#include "mcp_server/reply_rendering.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  check_scanner_agrees(text, mcp_bridge::max_nesting_depth);
  const auto reply = mcp_bridge::decode_reply(text);
  if (!reply) {
    return 0;
  }
  // A reply a tool result cannot hold is shown to the client rendered.
  fuzz_check(!mcp_server::render_reply(*reply).empty(), "a reply renders");
  fuzz_check(!mcp_bridge::decode_reply(std::string(text) + std::string("\0x", 2)),
             "an answer followed by a NUL fails");
  return 0;
}
