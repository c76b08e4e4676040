#pragma once

#include <optional>
#include <string>

#include "json_text/compact_json.hpp"
#include "mcp/era.hpp"
#include "mcp/json.hpp"
#include "mcp/result_body.hpp"

namespace mcp {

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

  // The result as a client of `era` can read it. A structured value reaches every client:
  // revisions before 2025-06-18 know no structured content and get the value as compact JSON
  // text too; 2025-06-18 takes only an object as structured content, so any other value goes
  // as that text alone; modern revisions take any value and, as they advise, the text beside.
  // The structured value is spliced in as its text.
  ResultBody to_result(const Era& era) &&;
};

}  // namespace mcp
