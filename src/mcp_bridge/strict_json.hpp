#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "json_text/strict_reader.hpp"
#include "mcp_bridge/records.hpp"

namespace mcp_bridge {

// Arrays and objects may nest this deep, the outermost value counting as the first level.
inline constexpr std::size_t max_nesting_depth = 127;

// How the app's answers are read beyond the JSON grammar.
inline constexpr json_text::ReadRules answer_rules{max_nesting_depth,
                                                   json_text::RepeatedMember::refuse};

// The one JSON value of an answer line, which must be an object, read by the bridge's rules: a
// member repeated within one object fails, as do nesting beyond max_nesting_depth, a NUL byte
// and anything but whitespace after the value. `what` names the answer in the failure ("the
// answer", "the import answer").
tl::expected<Json, std::string> parse_strict_object(std::string_view text, std::string_view what);

}  // namespace mcp_bridge
