#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <tl/expected.hpp>
#include <vector>

#include "json_text/scanner.hpp"
#include "json_text/strict_reader.hpp"
#include "mcp_bridge/records.hpp"

namespace mcp_bridge {

// Arrays and objects may nest this deep, the outermost value counting as the first level.
inline constexpr std::size_t max_nesting_depth = 127;

// How the app's answers are read beyond the JSON grammar.
inline constexpr json_text::ReadRules answer_rules{max_nesting_depth,
                                                   json_text::RepeatedMember::refuse};

// The one JSON value of an answer line, which must be an object, read by the bridge's rules: a
// member repeated within one object fails, as do nesting beyond max_nesting_depth, a NUL byte,
// a byte order mark before the value and anything but whitespace after it. `what` names the
// answer in the failure ("the answer", "the import answer").
tl::expected<Json, std::string> parse_strict_object(std::string_view text, std::string_view what);

// The members of an answer line that parse_strict_object would take as an object, scanned
// without building it (json_text::scan_object); nullopt for any other line.
std::optional<std::vector<json_text::ScannedMember>> scan_strict_object(std::string_view text);

}  // namespace mcp_bridge
