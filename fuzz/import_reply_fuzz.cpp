// One answer line of the app to an import request.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.hpp"
#include "mcp_bridge/wire_codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // Only answers the decoder accepts go on; appending a NUL and a stray byte must turn them into a
  // refusal.
  if (!mcp_bridge::decode_import_reply(text)) {
    return 0;
  }
  fuzz_check(!mcp_bridge::decode_import_reply(std::string(text) + std::string("\0x", 2)),
             "an import answer followed by a NUL fails");
  return 0;
}
