// One answer line of the app, decoded as the bridge client does it for a call.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "json_text/object_scanner.hpp"
#include "mcp_bridge/strict_json.hpp"
#include "mcp_bridge/wire_codec.hpp"
#include "mcp_server/reply_rendering.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // The fast scan stands in for the tree reader on structured answers: they must agree.
  const auto tree = json_text::read_json(text, mcp_bridge::answer_rules);
  fuzz_check(json_text::scan_object(text, mcp_bridge::answer_rules).has_value() ==
                 (tree.has_value() && tree->is_object()),
             "the scanner takes exactly the objects the reader takes");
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
