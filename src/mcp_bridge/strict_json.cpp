#include "mcp_bridge/strict_json.hpp"

#include <utility>

#include "json_text/strict_reader.hpp"

namespace mcp_bridge {

tl::expected<Json, std::string> parse_strict_object(std::string_view text, std::string_view what) {
  auto tree = json_text::read_json(text, answer_rules);
  if (!tree) {
    json_text::ReadFailure failure = std::move(tree).error();
    if (failure.kind == json_text::ReadFailure::Kind::syntax) {
      return tl::unexpected("invalid JSON: " + std::move(failure.message));
    }
    return tl::unexpected(std::move(failure.message));
  }
  if (!tree->is_object()) {
    return tl::unexpected(std::string(what) + " must be a JSON object, not " + tree->type_name());
  }
  return std::move(*tree);
}

}  // namespace mcp_bridge
