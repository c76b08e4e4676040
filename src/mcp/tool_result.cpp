/*
 * Builds ToolResult values. text and error each hold one text content item and differ only in
 * is_error, while structured keeps content as its empty default array and stores the compact JSON
 * value.
 */
#include "mcp/tool_result.hpp"

#include <utility>

namespace mcp {

Json text_item(std::string text) {
  return Json{{"type", "text"}, {"text", std::move(text)}};
}

ToolResult ToolResult::text(std::string text, bool is_error) {
  ToolResult result;
  result.content.push_back(text_item(std::move(text)));
  result.is_error = is_error;
  return result;
}

ToolResult ToolResult::error(std::string text) {
  return ToolResult::text(std::move(text), true);
}

ToolResult ToolResult::structured(json_text::CompactJson value) {
  ToolResult result;
  result.structured_content = std::move(value);
  return result;
}

}  // namespace mcp
