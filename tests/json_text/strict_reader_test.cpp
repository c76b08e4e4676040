/*
 * Tests read_json's refusals with their kinds and messages. A repeated member name follows the
 * rule, and nesting past the limit fails as too_deep. Syntax errors, a NUL byte among them, fail
 * as syntax with the library's parse message or a NUL message giving the byte's index. A last test
 * appends breaking suffixes to a valid object and expects each result to be refused.
 */
#include "json_text/strict_reader.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/named_case.hpp"
#include "support/trailing_bytes.hpp"

namespace json_text {
namespace {

using Json = nlohmann::json;
using Kind = ReadFailure::Kind;

constexpr ReadRules refusing{4, RepeatedMember::refuse};
constexpr ReadRules keeping_last{4, RepeatedMember::keep_last};

TEST(ReadJson, RepeatedMemberFollowsTheRule) {
  const std::string text = R"({"a":1,"b":{"a":2,"a":3}})";
  const auto refused = read_json(text, refusing);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, Kind::repeated_member);
  // The repeat is in the inner object, so refusal applies at any depth; the outer "a" does not
  // clash with the inner ones.
  EXPECT_EQ(refused.error().message, R"(duplicate member "a")");

  const auto kept = read_json(text, keeping_last);
  ASSERT_TRUE(kept.has_value()) << kept.error().message;
  EXPECT_EQ(*kept, Json::parse(R"({"a":1,"b":{"a":3}})"));
}

TEST(ReadJson, DepthCountsTheOutermostValueAsLevelOne) {
  // Array, object, array, object: four levels, the innermost empty one counting, which equals the
  // limit and is accepted.
  const auto at_limit = read_json(R"([{"a":[{}]}])", refusing);
  ASSERT_TRUE(at_limit.has_value()) << at_limit.error().message;
  EXPECT_EQ(*at_limit, Json::parse(R"([{"a":[{}]}])"));

  // "[[[[[" fails as too deep, not as unterminated, so the depth check fires before the end of
  // input.
  for (const char* text : {R"([{"a":[{"b":[]}]}])", "[[[[[", "[[[[[1]]]]]"}) {
    const auto deeper = read_json(text, keeping_last);
    ASSERT_FALSE(deeper.has_value()) << text;
    EXPECT_EQ(deeper.error().kind, Kind::too_deep) << text;
    EXPECT_EQ(deeper.error().message, "nesting deeper than 4 levels") << text;
  }
}

struct FailureCase : test_support::NamedCase {
  std::string text;
  std::string message;
};

class ReadJsonSyntax : public ::testing::TestWithParam<FailureCase> {};

// Every byte counts, a NUL included: the library's parser alone would stop at it.
TEST_P(ReadJsonSyntax, Fails) {
  // No case repeats a name, so both rule sets must give the same message.
  for (const ReadRules& rules : {refusing, keeping_last}) {
    const auto read = read_json(GetParam().text, rules);
    ASSERT_FALSE(read.has_value());
    EXPECT_EQ(read.error().kind, Kind::syntax);
    EXPECT_EQ(read.error().message, GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, ReadJsonSyntax,
    ::testing::Values(
        FailureCase{"NulAfterValue", std::string("{}\0{\"x\"", 6), "NUL byte at index 2"},
        FailureCase{"NulAfterWhitespace", std::string("{} \0", 4), "NUL byte at index 3"},
        FailureCase{"NulInString", std::string("[\"a\0\"]", 6), "NUL byte at index 3"},
        FailureCase{"NulFirst", std::string("\0{}", 3), "NUL byte at index 0"},
        FailureCase{"SecondValue", "{} {}",
                    "parse error at line 1, column 4: syntax error while parsing value - "
                    "unexpected '{'; expected end of input"},
        FailureCase{"Empty", "",
                    "parse error at line 1, column 1: syntax error while parsing value - "
                    "unexpected end of input; expected '[', '{', or a literal"},
        FailureCase{"InvalidUtf8", "\"\xff\"",
                    "parse error at line 1, column 2: syntax error while parsing value - invalid "
                    "string: ill-formed UTF-8 byte; last read: '\"\xff'"}),
    test_support::case_name);

TEST(ReadJson, AnyBreakingSuffixFails) {
  const std::string valid = R"({"a":[1,"x",{"b":null}],"c":2.5})";
  // Trailing white space alone is accepted, so the failures below come from the suffixes' own
  // bytes.
  ASSERT_TRUE(read_json(valid + " \t\r\n", refusing).has_value());
  for (const std::string& suffix : test_support::breaking_suffixes(500)) {
    EXPECT_FALSE(read_json(valid + suffix, refusing).has_value()) << testing::PrintToString(suffix);
  }
}

}  // namespace
}  // namespace json_text
