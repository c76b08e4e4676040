#pragma once

#include <optional>
#include <string>

#include "json_text/compact_json.hpp"
#include "mcp/json.hpp"

namespace mcp {

// A content item of type "text".
Json text_item(std::string text);

// The successful answer of a tool call; a tool that ran and failed says so with is_error.
struct ToolResult {
  Json content = Json::array();
  std::optional<json_text::CompactJson> structured_content;
  bool is_error = false;

  // One text item.
  static ToolResult text(std::string text, bool is_error = false);
  // One text item with is_error set.
  static ToolResult error(std::string text);
  // No content items beside the structured value.
  static ToolResult structured(json_text::CompactJson value);
};

}  // namespace mcp
