/*
 * Checks scan_json and scan_object against read_json_with_library as the reference, under both
 * repeated-member rules. The scanner must accept exactly the texts the reference accepts and build
 * a tree that compares and dumps the same. scan_object must succeed only for objects. Texts come
 * from a hand-made list and from every one-byte replacement or deletion of a rich seed object. Two
 * further tests check the member slices scan_object returns and CompactJson's white-space removal.
 */
#include "json_text/scanner.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "json_text/compact_json.hpp"
#include "json_text/strict_reader.hpp"

namespace json_text {
namespace {

using Json = nlohmann::json;

// Both limit nesting to 4 levels; they differ only in whether a repeated name fails or the last
// one wins.
constexpr ReadRules refusing{4, RepeatedMember::refuse};
constexpr ReadRules keeping_last{4, RepeatedMember::keep_last};

// The scanner must take exactly the texts the library's parser takes, with the same rules, and
// build the same tree: it stands in for the parser, which only explains refusals.
void expect_agreement(const std::string& text) {
  for (const ReadRules& rules : {refusing, keeping_last}) {
    const auto library = read_json_with_library(text, rules);
    const auto scanned = scan_json(text, rules);
    // MemberTrees::built asks for each member's tree as well; without it the tree stays null, as a
    // later test shows.
    const auto members = scan_object(text, rules, MemberTrees::built);
    // Dumping with replacement keeps the message printable when the text holds invalid bytes,
    // which strict dumping would refuse.
    const std::string context =
        "text: " + Json(text).dump(-1, ' ', false, Json::error_handler_t::replace) +
        ", repeated members " +
        (rules.repeated_member == RepeatedMember::refuse ? "refused" : "kept") +
        (library ? "" : ", library: " + library.error().message);
    // ASSERT ends this text at a disagreement on acceptance, since the checks below dereference
    // both results.
    ASSERT_EQ(scanned.has_value(), library.has_value()) << context;
    EXPECT_EQ(members.has_value(), library.has_value() && library->is_object()) << context;
    if (scanned) {
      EXPECT_EQ(*scanned, *library) << context;
      // Same types too: an integer stays an integer, an unsigned one unsigned.
      EXPECT_EQ(scanned->dump(), library->dump()) << context;
    }
    if (members) {
      // Each member's tree is its value's; set in order, later names over earlier ones, they
      // make the library's object.
      Json rebuilt = Json::object();
      // operator[] lets a later member of the same name overwrite an earlier one, as keep_last
      // does, and the object dumps in key order whatever the insertion order.
      for (const ScannedMember& member : *members) {
        // Parsing the member's value text alone checks that the slice is one complete value
        // matching the member's tree.
        EXPECT_EQ(member.tree.dump(), Json::parse(member.value).dump()) << context;
        rebuilt[member.name] = member.tree;
      }
      EXPECT_EQ(rebuilt.dump(), library->dump()) << context;
    }
  }
}

TEST(ScanObject, AgreesWithTheReaderOnEveryCase) {
  const std::vector<std::string> texts = {
      // objects the reader takes
      R"({})",
      R"( {"a" : 1 } )",
      "\t{\"a\":[1,2.5,-0.5e+3,1E-2,0,-0]}\r\n",
      R"({"s":"\"\\\/\b\f\n\r\t\u00e9\uD83D\uDE00 plain é 😀"})",
      R"({"n":null,"t":true,"f":false,"o":{},"a":[]})",
      R"({"a":[{"b":[]}]})",
      R"({"a":{"b":1},"c":{"b":2}})",
      R"({"big":123456789012345678901234567890,"huge":1e400})",
      "\xEF\xBB\xBF{\"bom\":1}",
      R"({"":0})",
      // values that are not objects
      R"([])",
      R"("text")",
      R"(1)",
      R"(null)",
      "",
      // grammar
      R"({"a":01})",
      R"({"a":1.})",
      R"({"a":.5})",
      R"({"a":1e})",
      R"({"a":+1})",
      R"({"a":-})",
      R"({"a":--1})",
      R"({"a":1,})",
      R"({,"a":1})",
      R"({"a" 1})",
      R"({"a":tru})",
      R"({"a":nul})",
      R"({"a":True})",
      R"({'a':1})",
      R"({a:1})",
      R"({"a":[1,]})",
      R"({"a":[1 2]})",
      R"({"a":1}})",
      R"({"a":1} x)",
      R"({"a":1}{})",
      R"({"a":"\x"})",
      R"({"a":"\u12"})",
      R"({"a":"\uZZZZ"})",
      R"({"a":"\uD800"})",
      R"({"a":"\uDC00"})",
      R"({"a":"\uD800\u0041"})",
      R"({"a":"\uD800x"})",
      "{\"a\":\"tab\there\"}",
      "{\"a\":\"line\nbreak\"}",
      std::string("{\"a\":1}\0", 8),
      std::string("{\"a\":\0}", 7),
      "{\"a\":\"\xC3\"}",
      "{\"a\":\"\xED\xA0\x80\"}",
      "{\"a\":1}\xC2\xA0",
      "{\"a\":1}\f",
      R"({"a":1)",
      R"({"a")",
      R"({"a":"open)",
      "{",
      // depth: four levels, the outermost counting
      R"({"a":[{"b":[]}]})",
      R"({"a":[{"b":[1]}]})",
      R"({"a":[{"b":[[]]}]})",
      R"({"a":{"b":{"c":{"d":1}}}})",
      // repeated members, by their decoded names
      R"({"a":1,"a":2})",
      R"({"a":1,"\u0061":2})",
      R"({"a":{"b":1,"b":2}})",
      R"({"a":[{"k":1,"j":2,"k":3}]})",
      R"({"b":1,"a":2,"c":3,"d":4,"e":5,"f":6,"g":7,"a":8})",
  };
  for (const std::string& text : texts) {
    expect_agreement(text);
  }
}

// Every one-byte change of a rich object, each checked against the reader.
TEST(ScanObject, AgreesWithTheReaderOnEveryOneByteChange) {
  const std::string seed =
      R"({"id":"m-1","n":[0,-1.5e+2,3],"s":"a\"\\\u00e9\uD83D\uDE00","o":{"t":true,"f":false,"z":null}})";
  // The size is given because the list starts with a NUL; it holds 27 bytes.
  const std::string replacements = std::string("\0 \t\n\"\\/,:{}[]0-.eEu1tfnaA\x7F\xC3", 27);
  // For each position, the text with that byte replaced and the text with it removed are both
  // checked.
  for (std::size_t at = 0; at < seed.size(); ++at) {
    for (const char replacement : replacements) {
      std::string changed = seed;
      changed[at] = replacement;
      expect_agreement(changed);
      changed.erase(at, 1);
      expect_agreement(changed);
    }
  }
}

TEST(ScanObject, GivesEachMemberDecodedNameAndItsValueText) {
  const auto members =
      scan_object(R"( { "kind" : "x" , "v\u0061lue":{ "b" : [1, 2] } } )", refusing);
  ASSERT_TRUE(members.has_value());
  ASSERT_EQ(members->size(), 2u);
  EXPECT_EQ((*members)[0].name, "kind");
  EXPECT_EQ((*members)[0].value, R"("x")");
  EXPECT_EQ((*members)[1].name, "value");
  EXPECT_EQ((*members)[1].value, R"({ "b" : [1, 2] })");
  EXPECT_TRUE((*members)[1].tree.is_null()) << "no tree where none was asked for";
}

TEST(CompactJson, DropsWhiteSpaceOutsideStringsOnly) {
  const CompactJson value =
      CompactJson::from_checked_text("{ \"a b\" :\t[ 1 ,\r\n\"x \\\" y\\\\\" ] , \"c\" : 1.50 }");
  // White space between tokens goes, but spaces and the escaped quote inside strings stay, and
  // 1.50 keeps its spelling.
  EXPECT_EQ(value.text(), R"({"a b":[1,"x \" y\\"],"c":1.50})");
  EXPECT_TRUE(value.is_object());
  // Equality here ignores member order and number spelling: 1.50 against 1.5 in another order
  // compares equal.
  EXPECT_EQ(value, CompactJson(Json::parse(R"({"c":1.5,"a b":[1,"x \" y\\"]})")));
  EXPECT_FALSE(value == CompactJson(Json::parse(R"({"c":1.5})")));
}

}  // namespace
}  // namespace json_text
