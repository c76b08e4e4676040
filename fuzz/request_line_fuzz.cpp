// One line of standard input, classified as the session does it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>

#include "fuzz_check.hpp"
#include "mcp/answer.hpp"
#include "mcp/incoming_message.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  check_scanner_agrees(line, static_cast<std::size_t>(mcp::max_nesting_depth));
  check_writer_agrees(nlohmann::json(line));  // any bytes as a string: escapes, invalid UTF-8
  const auto message = mcp::classify_line(line);
  if (!message) {
    return 0;
  }
  if (const auto* invalid = std::get_if<mcp::Invalid>(&*message)) {
    // The answer to any line can be written, whatever becomes of an id that cannot be read.
    fuzz_check(!invalid->line(mcp::UnreadableId::null).empty() &&
                   !invalid->line(mcp::UnreadableId::omitted).empty(),
               "an invalid line has an answer");
    return 0;
  }
  const auto broken = mcp::classify_line(std::string(line) + std::string("\0x", 2));
  fuzz_check(broken && std::holds_alternative<mcp::Invalid>(*broken),
             "a message followed by a NUL is a parse error");
  return 0;
}
