#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "json_text/read_rules.hpp"

namespace json_text {

// One member of a scanned object: its name, decoded, and its value's text as it stands in the
// scanned text.
struct ScannedMember {
  std::string name;
  std::string_view value;
  bool spaced = false;  // white space stands between the value's tokens
  nlohmann::json tree;  // the value, where it was asked for
};

// Whether scan_object builds each member's value as a tree too.
enum class MemberTrees { none, built };

// The one JSON value of `text` as a tree, read by the same rules as read_json without the
// library's parser, at a few instructions per byte and holding no copy of a long string but
// the tree's own. Nullopt for any text read_json would refuse; read_json then tells why.
std::optional<nlohmann::json> scan_json(std::string_view text, const ReadRules& rules);

// The members of the one JSON object `text` holds, checked by the same rules as read_json
// (grammar, `rules`, valid UTF-8, nothing after the value) without building the object: a long
// answer is read once, at a few instructions per byte, and member values become trees only
// where `trees` asks. Nullopt for any text read_json would refuse, and for any value but an
// object; read_json then tells what is wrong. A repeated name, where the rules allow it, gives
// a member each time.
std::optional<std::vector<ScannedMember>> scan_object(std::string_view text, const ReadRules& rules,
                                                      MemberTrees trees = MemberTrees::none);

}  // namespace json_text
