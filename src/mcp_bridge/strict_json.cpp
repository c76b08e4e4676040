#include "mcp_bridge/strict_json.hpp"

#include <utility>

namespace mcp_bridge {

namespace {

// U+FEFF is not white space, so an answer that starts with it is not JSON; the JSON library,
// and the scanner that follows it, would pass over it.
constexpr std::string_view byte_order_mark = "\xEF\xBB\xBF";

}  // namespace

tl::expected<Json, std::string> parse_strict_object(std::string_view text, std::string_view what) {
  if (text.starts_with(byte_order_mark)) {
    return tl::unexpected(std::string("invalid JSON: a byte order mark before the value"));
  }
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

std::optional<std::vector<json_text::ScannedMember>> scan_strict_object(std::string_view text) {
  if (text.starts_with(byte_order_mark)) {
    return std::nullopt;
  }
  return json_text::scan_object(text, answer_rules);
}

}  // namespace mcp_bridge
