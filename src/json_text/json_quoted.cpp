/*
 * Writes `text` through JsonWriter::string into a fresh string, replacing invalid UTF-8 instead of
 * throwing.
 */
#include "json_text/json_quoted.hpp"

#include "json_text/json_writer.hpp"

namespace json_text {

std::string json_quoted(std::string_view text) {
  std::string quoted;
  JsonWriter(quoted, nlohmann::json::error_handler_t::replace).string(text);
  return quoted;
}

}  // namespace json_text
