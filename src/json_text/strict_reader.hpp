#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <tl/expected.hpp>

#include "json_text/read_rules.hpp"

namespace json_text {

struct ReadFailure {
  enum class Kind {
    syntax,           // not JSON; `message` is the parser's text without its tag
    repeated_member,  // a member named twice under RepeatedMember::refuse
    too_deep,         // nesting beyond ReadRules::max_depth
  };
  Kind kind;
  std::string message;
};

// Exactly one JSON value with nothing but JSON whitespace after it. Every byte of the text
// counts: a NUL byte anywhere fails (the library's parser would take it for the end of the
// input), as does nesting beyond the rules' depth, before a deeper container is built.
// Valid texts are read by the scanner (scanner.hpp); the library's parser reads the others, to
// tell what is wrong.
tl::expected<nlohmann::json, ReadFailure> read_json(std::string_view text, const ReadRules& rules);

// The same reading by the library's parser alone: the reference the scanner is held to.
tl::expected<nlohmann::json, ReadFailure> read_json_with_library(std::string_view text,
                                                                 const ReadRules& rules);

}  // namespace json_text
