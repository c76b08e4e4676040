#include "mcp/tool_result.hpp"

#include <optional>
#include <utility>

#include "mcp/protocol_version.hpp"

namespace mcp {
namespace {

Json text_item(std::string text) {
  return Json{{"type", "text"}, {"text", std::move(text)}};
}

struct StructuredShape {
  bool text_copy;
  bool structured_content;
};

StructuredShape shape_for(const Era& era, const json_text::CompactJson& value) {
  if (std::holds_alternative<era::Modern>(era)) {
    return {true, true};
  }
  const std::string& version = std::get<era::Legacy>(era).protocol_version;
  if (!value.is_object()) {
    return {true, false};
  }
  // Byte-wise like the negotiation: what sorts before 2025-06-18 predates structured content.
  const bool predates_structured = version < latest_protocol_version;
  return {predates_structured, true};
}

}  // namespace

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

ResultBody ToolResult::to_result(const Era& era) && {
  const std::optional<StructuredShape> shape =
      structured_content ? std::optional(shape_for(era, *structured_content)) : std::nullopt;
  if (shape && !shape->text_copy && shape->structured_content && content.empty() && !is_error) {
    // The commonest answer of all: a value alone. Its members beside the value never change.
    static const Json value_alone = {{"content", Json::array()}, {"isError", false}};
    return ResultBody(&value_alone, "structuredContent", std::move(*structured_content));
  }
  Json result(Json::value_t::object);
  auto& members = result.get_ref<Json::object_t&>();
  members.emplace("content", std::move(content));
  members.emplace("isError", is_error);
  if (!shape) {
    return result;
  }
  if (shape->text_copy) {
    result["content"].push_back(text_item(structured_content->text()));
  }
  if (!shape->structured_content) {
    return result;
  }
  // Sorts after every other member of a result, as in a written tree.
  return ResultBody(std::move(result), "structuredContent", std::move(*structured_content));
}

}  // namespace mcp
