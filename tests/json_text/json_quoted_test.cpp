#include "json_text/json_quoted.hpp"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "support/named_case.hpp"

namespace json_text {
namespace {

struct QuotedCase : test_support::NamedCase {
  std::string text;
  std::string quoted;
};

class Quoted : public ::testing::TestWithParam<QuotedCase> {};

TEST_P(Quoted, WritesAJsonStringLiteral) {
  EXPECT_EQ(json_quoted(GetParam().text), GetParam().quoted);
}

// The surrogate case expects the same three-byte replacement that InvalidByteReplaced gives for
// one byte, written three times, so replacement goes byte by byte.
INSTANTIATE_TEST_SUITE_P(
    Texts, Quoted,
    ::testing::Values(QuotedCase{"Plain", "hello", R"("hello")"}, QuotedCase{"Empty", "", R"("")"},
                      QuotedCase{"QuoteAndBackslash", R"(say "hi" \ bye)",
                                 R"("say \"hi\" \\ bye")"},
                      QuotedCase{"ShortEscapes", "a\nb\rc\td\be\f", R"("a\nb\rc\td\be\f")"},
                      QuotedCase{"Nul", std::string("a\0b", 3), R"("a\u0000b")"},
                      QuotedCase{"OtherControls", "\x01\x1b\x1f", R"("\u0001\u001b\u001f")"},
                      QuotedCase{"DeleteAndC1Kept", "\x7f\xc2\x85", "\"\x7f\xc2\x85\""},
                      QuotedCase{"NonAsciiKept", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x99",
                                 "\"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x99\""},
                      QuotedCase{"SingleQuoteKept", "it's", R"("it's")"},
                      QuotedCase{"InvalidByteReplaced", "a\xff", "\"a\xef\xbf\xbd\""},
                      QuotedCase{"SurrogateReplaced", "\xed\xa0\x80z",
                                 "\"\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbdz\""}),
    test_support::case_name);

}  // namespace
}  // namespace json_text
