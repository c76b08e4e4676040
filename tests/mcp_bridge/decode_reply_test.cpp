/*
 * Checks the wire decoders decode_reply and decode_import_reply on whole answer lines, comparing
 * either the decoded value or the exact error message. Table-driven suites list accepted and
 * rejected answers. Byte-level tests append suffixes, a NUL byte or byte order marks to known-good
 * answers to show that every byte of the line is examined. Helpers build answers nested to a
 * chosen depth, so the 127-level limit is tested on both sides. Because error messages are
 * compared as whole strings, any change to a decoder message's wording fails here.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "mcp_bridge/wire_codec.hpp"
#include "record_printers.hpp"
#include "support/named_case.hpp"
#include "support/trailing_bytes.hpp"

namespace mcp_bridge {
namespace {

// Concatenates text the given number of times; a count of zero or less yields an empty string.
std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) {
    out += text;
  }
  return out;
}

// A structured reply whose value nests `arrays` arrays: the reply object is level 1.
std::string structured_with_nested_arrays(int arrays) {
  // With arrays = 126 the answer nests 127 levels, the reply object plus 126 arrays, which is the
  // deepest accepted; 127 arrays make 128 levels and must fail.
  return R"({"kind":"structured","value":)" + repeat("[", arrays) + repeat("]", arrays) + "}";
}
// Builds the value the decoder should return for structured_with_nested_arrays: it starts from one
// empty array and wraps it arrays - 1 times, so nested_arrays(126) has 126 levels; for 1 or less
// the loop never runs and one empty array is returned.
Json nested_arrays(int arrays) {
  Json value = Json::array();
  for (int i = 1; i < arrays; ++i) {
    value = Json::array({value});
  }
  return value;
}
// Same depth scheme with objects: each level is an object whose single member "a" holds the next,
// the innermost holds 1, and objects = 126 gives 127 levels counting the reply object.
std::string structured_with_nested_objects(int objects) {
  return R"({"kind":"structured","value":)" + repeat(R"({"a":)", objects) + "1" +
         repeat("}", objects) + "}";
}

// One accepted answer and the reply it must decode to.
struct ReplyCase : test_support::NamedCase {
  std::string text;
  McpReply expected;
};

class DecodeReply : public ::testing::TestWithParam<ReplyCase> {};

// The decoder returns either a reply or an error string, which is printed when a case fails
// unexpectedly.
TEST_P(DecodeReply, Decodes) {
  const auto decoded = decode_reply(GetParam().text);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  EXPECT_EQ(*decoded, GetParam().expected);
}

// Beyond one case per kind, the rows show the decoder's rules: member order does not matter, and
// members it does not use are skipped whatever their shape. A member named kind inside the value
// is not the tag, white space around the value is allowed, and 127 levels of nesting still decode.
INSTANTIATE_TEST_SUITE_P(
    Kinds, DecodeReply,
    ::testing::Values(
        ReplyCase{"Structured", R"({"kind":"structured","value":{"a":[1,"x",{"b":null}]}})",
                  reply::Structured{Json{{"a", {1, "x", {{"b", nullptr}}}}}}},
        ReplyCase{"StructuredNull", R"({"kind":"structured","value":null})",
                  reply::Structured{Json(nullptr)}},
        ReplyCase{"Text", R"({"kind":"text","message":"Done.","isError":true})",
                  reply::Text{"Done.", true}},
        ReplyCase{"KindLastAndExtraMember",
                  R"({"message":"hi","timestamp":1712,"isError":false,"kind":"text"})",
                  reply::Text{"hi", false}},
        ReplyCase{"Prompt", R"({"kind":"prompt","text":"Write the notes."})",
                  reply::Prompt{"Write the notes."}},
        ReplyCase{"Resource", R"({"kind":"resource","uri":"meeting://m1","text":"{}"})",
                  reply::Resource{"meeting://m1", "{}"}},
        ReplyCase{"ResourceListEmpty", R"({"kind":"resourceList","entries":[]})",
                  reply::ResourceList{}},
        ReplyCase{"ResourceListSkipsUnknownEntryMembers",
                  R"({"kind":"resourceList","entries":[{"uri":"u1","name":"n1",)"
                  R"("description":"d1","mimeType":"text/plain"},)"
                  R"({"description":"d2","name":"n2","uri":"u2"}]})",
                  reply::ResourceList{{{"u1", "n1", "d1"}, {"u2", "n2", "d2"}}}},
        ReplyCase{"NotFound", R"({"kind":"notFound","message":"No meeting m9."})",
                  reply::NotFound{"No meeting m9."}},
        ReplyCase{"Failed", R"({"kind":"failed","message":"disk full"})",
                  reply::Failed{"disk full"}},
        ReplyCase{"UnknownMembersOfAnyShapeSkipped",
                  R"({"extra":{"deep":[1,{"x":null}]},"kind":"notFound","message":"m","n":[]})",
                  reply::NotFound{"m"}},
        ReplyCase{"SameNameInDifferentObjects", R"({"kind":"structured","value":{"kind":1}})",
                  reply::Structured{Json{{"kind", 1}}}},
        ReplyCase{"WhitespaceAroundValue", " \t{\"kind\":\"failed\",\"message\":\"x\"}\r\n ",
                  reply::Failed{"x"}},
        ReplyCase{"NonAsciiText", R"({"kind":"prompt","text":"Zusammenfassung – 会議"})",
                  reply::Prompt{"Zusammenfassung – 会議"}},
        ReplyCase{"Depth127Arrays", structured_with_nested_arrays(126),
                  reply::Structured{nested_arrays(126)}},
        ReplyCase{"Depth127Objects", structured_with_nested_objects(126),
                  reply::Structured{Json::parse(structured_with_nested_objects(126))["value"]}}),
    test_support::case_name);

// Every byte of the line counts: nothing but whitespace may follow the answer, not even after a
// NUL byte, which the JSON library alone takes for the end of the input.
TEST(DecodeReplyBytes, AnythingAfterTheAnswerFails) {
  // Three kinds of answer, each with different contents before its closing brace.
  const std::string answers[] = {
      R"({"kind":"text","message":"Done.","isError":false})",
      R"({"kind":"structured","value":{"a":[1,"x"]}})",
      R"({"kind":"resourceList","entries":[]})",
  };
  for (const std::string& answer : answers) {
    // A trailing space, tab and carriage return still decode, so each failure below comes from the
    // particular suffix, not from bytes merely following the answer.
    ASSERT_TRUE(decode_reply(answer + " \t\r").has_value()) << answer;
    for (const std::string& suffix : test_support::breaking_suffixes(200)) {
      EXPECT_FALSE(decode_reply(answer + suffix).has_value())
          << answer << testing::PrintToString(suffix);
    }
  }
  // The first answer is 49 bytes long, so a NUL appended right after it sits at index 49, and the
  // message names the NUL rather than the junk that follows.
  EXPECT_EQ(decode_reply(answers[0] + std::string("\0junk", 5)).error(),
            "invalid JSON: NUL byte at index 49");
}

// U+FEFF is not white space: an answer that starts with a byte order mark is not JSON, whatever
// follows, though the JSON library alone passes over one.
TEST(DecodeReplyBytes, AByteOrderMarkBeforeEitherAnswerFails) {
  // The mark is three bytes; one and two copies are both tried, and each must give the same error.
  const std::string bom = "\xEF\xBB\xBF";
  const std::string two_boms = bom + bom;
  const std::string bom_error = "invalid JSON: a byte order mark before the value";
  // Includes an answer with kind after value, so the check does not depend on where the tag
  // appears.
  const std::string replies[] = {
      R"({"kind":"structured","value":{"a":[1,"x"]}})",
      R"({"value":null,"kind":"structured"})",
      R"({"kind":"text","message":"Done.","isError":false})",
      R"({"kind":"resourceList","entries":[]})",
      R"({"kind":"failed","message":"a"})",
  };
  for (const std::string& answer : replies) {
    // Each answer decodes without the mark first, so the failure below is due to the mark alone.
    ASSERT_TRUE(decode_reply(answer).has_value()) << answer;
    for (const std::string& line : {bom + answer, two_boms + answer}) {
      const auto decoded = decode_reply(line);
      ASSERT_FALSE(decoded.has_value()) << line;
      EXPECT_EQ(decoded.error(), bom_error) << line;
    }
  }
  // The import decoder keeps the same rule, even for the empty object, which otherwise decodes.
  const std::string import_replies[] = {
      R"({"meetingId":"m-42"})",
      R"({"rejection":{"reason":"busy"}})",
      "{}",
  };
  for (const std::string& answer : import_replies) {
    ASSERT_TRUE(decode_import_reply(answer).has_value()) << answer;
    const auto decoded = decode_import_reply(bom + answer);
    ASSERT_FALSE(decoded.has_value()) << answer;
    EXPECT_EQ(decoded.error(), bom_error) << answer;
  }
}

// A structured value travels as the app wrote it, less the white space between its tokens:
// members in the app's order, numbers as spelled, escapes as written.
TEST(DecodeReplyStructured, KeepsTheValueAsWritten) {
  // White space around every token, value before kind, a decimal with a trailing zero, an
  // exponent, and escapes inside a string.
  const auto decoded = decode_reply(
      R"({ "value" : { "z" : 1.50, "a" : [ 1e2 , "caf\u00e9 \"x\"" ] } , "kind" : "structured" })");
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  const auto* structured = std::get_if<reply::Structured>(&*decoded);
  ASSERT_NE(structured, nullptr);
  EXPECT_EQ(structured->value.text(), R"({"z":1.50,"a":[1e2,"caf\u00e9 \"x\""]})");
}

// Import answers follow the same trailing-byte rule: a trailing space decodes, and every breaking
// suffix fails.
TEST(DecodeImportReplyBytes, AnythingAfterTheAnswerFails) {
  const std::string answers[] = {
      R"({"meetingId":"m-42"})",
      R"({"rejection":{"reason":"badFile","message":"not audio"}})",
      "{}",
  };
  for (const std::string& answer : answers) {
    ASSERT_TRUE(decode_import_reply(answer + " ").has_value()) << answer;
    for (const std::string& suffix : test_support::breaking_suffixes(200)) {
      EXPECT_FALSE(decode_import_reply(answer + suffix).has_value())
          << answer << testing::PrintToString(suffix);
    }
  }
}

// One rejected line and the exact error string the decoder must return for it.
struct FailureCase : test_support::NamedCase {
  std::string text;
  std::string error;
};

class DecodeReplyFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DecodeReplyFailure, Fails) {
  const auto decoded = decode_reply(GetParam().text);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(), GetParam().error);
}

// Messages take a few fixed forms: a missing member, a member of the wrong JSON type naming the
// type found, a duplicate member at any depth, and JSON syntax errors with one-based line and
// column. For example, the first value in SecondValueAfterFirst fills 31 columns and the space 32,
// so the second brace is at column 33. Entry errors are prefixed with the zero-based entry index.
INSTANTIATE_TEST_SUITE_P(
    Rules, DecodeReplyFailure,
    ::testing::Values(
        FailureCase{"TextWithoutIsError", R"({"kind":"text","message":"hi"})",
                    R"(member "isError" is missing)"},
        FailureCase{"IsErrorAsString", R"({"kind":"text","message":"hi","isError":"false"})",
                    R"(member "isError" must be a boolean, not string)"},
        FailureCase{"MessageAsNumber", R"({"kind":"failed","message":7})",
                    R"(member "message" must be a string, not number)"},
        FailureCase{"StructuredWithoutValue", R"({"kind":"structured"})",
                    R"(member "value" is missing)"},
        FailureCase{"ResourceWithoutText", R"({"kind":"resource","uri":"u"})",
                    R"(member "text" is missing)"},
        FailureCase{"EntriesNull", R"({"kind":"resourceList","entries":null})",
                    R"(member "entries" must be an array, not null)"},
        FailureCase{"EntriesObject", R"({"kind":"resourceList","entries":{}})",
                    R"(member "entries" must be an array, not object)"},
        FailureCase{"EntryWithoutDescription",
                    R"({"kind":"resourceList","entries":[{"uri":"u","name":"n"}]})",
                    R"(entries[0]: member "description" is missing)"},
        FailureCase{"EntryNotAnObject",
                    R"({"kind":"resourceList","entries":[{"uri":"u","name":"n",)"
                    R"("description":"d"},"u2"]})",
                    "entries[1]: must be an object, not string"},
        FailureCase{"EntryNameNull",
                    R"({"kind":"resourceList","entries":[{"uri":"u","name":null,)"
                    R"("description":"d"}]})",
                    R"(entries[0]: member "name" must be a string, not null)"},
        FailureCase{"UnknownTag", R"({"kind":"answer","message":"m"})", R"(unknown kind "answer")"},
        FailureCase{"CapitalisedTag", R"({"kind":"Text","message":"m","isError":false})",
                    R"(unknown kind "Text")"},
        FailureCase{"KindMissing", R"({"message":"m"})", R"(member "kind" is missing)"},
        FailureCase{"KindNotAString", R"({"kind":1})",
                    R"(member "kind" must be a string, not number)"},
        FailureCase{"KindTwice", R"({"kind":"failed","message":"m","kind":"failed"})",
                    R"(duplicate member "kind")"},
        FailureCase{"DuplicateTopLevelMember", R"({"kind":"failed","message":"a","message":"b"})",
                    R"(duplicate member "message")"},
        FailureCase{"DuplicateInsideEntry",
                    R"({"kind":"resourceList","entries":[{"uri":"u","name":"n",)"
                    R"("description":"d","uri":"v"}]})",
                    R"(duplicate member "uri")"},
        FailureCase{"DuplicateInsideStructuredValue",
                    R"({"kind":"structured","value":[{"a":1,"b":2,"a":1}]})",
                    R"(duplicate member "a")"},
        FailureCase{"DuplicateInsideSkippedMember",
                    R"({"kind":"failed","message":"m","x":{"k":1,"k":1}})",
                    R"(duplicate member "k")"},
        FailureCase{"SecondValueAfterFirst",
                    R"({"kind":"failed","message":"a"} {"kind":"failed","message":"b"})",
                    "invalid JSON: parse error at line 1, column 33: syntax error while parsing "
                    "value - unexpected '{'; expected "
                    "end of input"},
        FailureCase{"ArrayNotObject", R"([{"kind":"failed","message":"a"}])",
                    "the answer must be a JSON object, not array"},
        FailureCase{"StringNotObject", R"("failed")",
                    "the answer must be a JSON object, not string"},
        FailureCase{
            "Empty", "",
            "invalid JSON: parse error at line 1, column 1: syntax error while parsing value "
            "- unexpected end of input; expected '[', '{', or a literal"},
        FailureCase{"Depth128Arrays", structured_with_nested_arrays(127),
                    "nesting deeper than 127 levels"},
        FailureCase{"Depth128Objects", structured_with_nested_objects(127),
                    "nesting deeper than 127 levels"},
        FailureCase{"InvalidUtf8InString", "{\"kind\":\"failed\",\"message\":\"\xff\"}",
                    "invalid JSON: parse error at line 1, column 29: syntax error while parsing "
                    "value - invalid string: "
                    "ill-formed UTF-8 byte; last read: '\"\xff'"},
        FailureCase{"Truncated", R"({"kind":"failed","message":"a")",
                    "invalid JSON: parse error at line 1, column 31: syntax error while parsing "
                    "object - unexpected end of input; "
                    "expected '}'"}),
    test_support::case_name);

// One accepted import answer and the StartImportReply it must decode to, whose meeting id and
// rejection are each optional.
struct ImportCase : test_support::NamedCase {
  std::string text;
  StartImportReply expected;
};

class DecodeImportReply : public ::testing::TestWithParam<ImportCase> {};

// Compares both fields of the decoded StartImportReply.
TEST_P(DecodeImportReply, Decodes) {
  const auto decoded = decode_import_reply(GetParam().text);
  ASSERT_TRUE(decoded.has_value()) << decoded.error();
  EXPECT_EQ(*decoded, GetParam().expected);
}

// Absent and null members both decode to an empty field, so "{}" and the null objects give the
// default reply. A reason outside the named ones, including a named one in another letter case,
// becomes rejection::Unknown and needs no message even where badFile would. A meeting id and a
// rejection may both be present.
INSTANTIATE_TEST_SUITE_P(
    Answers, DecodeImportReply,
    ::testing::Values(
        ImportCase{"EmptyObject", "{}", {}},
        ImportCase{"MeetingIdNull", R"({"meetingId":null})", {}},
        ImportCase{"RejectionNull", R"({"meetingId":null,"rejection":null})", {}},
        ImportCase{"MeetingId", R"({"meetingId":"m-42"})", {"m-42", std::nullopt}},
        ImportCase{"Busy", R"({"rejection":{"reason":"busy"}})", {std::nullopt, rejection::Busy{}}},
        ImportCase{"ModelsNotReady",
                   R"({"rejection":{"reason":"modelsNotReady"}})",
                   {std::nullopt, rejection::ModelsNotReady{}}},
        ImportCase{"BadFile",
                   R"({"rejection":{"message":"not audio","reason":"badFile"}})",
                   {std::nullopt, rejection::BadFile{"not audio"}}},
        ImportCase{"Unavailable",
                   R"({"rejection":{"reason":"unavailable","message":"off"}})",
                   {std::nullopt, rejection::Unavailable{"off"}}},
        ImportCase{"UnknownReason",
                   R"({"rejection":{"reason":"quotaExceeded"}})",
                   {std::nullopt, rejection::Unknown{}}},
        ImportCase{"NamedReasonInOtherCase",
                   R"({"rejection":{"reason":"Busy"}})",
                   {std::nullopt, rejection::Unknown{}}},
        ImportCase{"BadFileInOtherCaseNeedsNoMessage",
                   R"({"rejection":{"reason":"BADFILE"}})",
                   {std::nullopt, rejection::Unknown{}}},
        ImportCase{"BothKeptAndExtrasSkipped",
                   R"({"meetingId":"m1","queued":true,"rejection":{"reason":"busy","retry":3}})",
                   {"m1", rejection::Busy{}}}),
    test_support::case_name);

// Reuses FailureCase for rejected import answers.
class DecodeImportReplyFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(DecodeImportReplyFailure, Fails) {
  const auto decoded = decode_import_reply(GetParam().text);
  ASSERT_FALSE(decoded.has_value());
  EXPECT_EQ(decoded.error(), GetParam().error);
}

// Errors inside the rejection object are prefixed "rejection: ", and the nesting limit holds even
// inside a member the decoder otherwise skips: an object plus 127 arrays is 128 levels. In "{} {}"
// the second brace is at column 4, after the first value and the space.
INSTANTIATE_TEST_SUITE_P(
    Rules, DecodeImportReplyFailure,
    ::testing::Values(
        FailureCase{"BadFileWithoutMessage", R"({"rejection":{"reason":"badFile"}})",
                    R"(rejection: member "message" is missing)"},
        FailureCase{"UnavailableMessageNotString",
                    R"({"rejection":{"reason":"unavailable","message":false}})",
                    R"(rejection: member "message" must be a string, not boolean)"},
        FailureCase{"RejectionNotAnObject", R"({"rejection":"busy"})",
                    R"(member "rejection" must be an object, not string)"},
        FailureCase{"ReasonMissing", R"({"rejection":{"message":"m"}})",
                    R"(rejection: member "reason" is missing)"},
        FailureCase{"ReasonNull", R"({"rejection":{"reason":null}})",
                    R"(rejection: member "reason" must be a string, not null)"},
        FailureCase{"MeetingIdNumber", R"({"meetingId":17})",
                    R"(member "meetingId" must be a string, not number)"},
        FailureCase{"MeetingIdTwice", R"({"meetingId":"a","meetingId":null})",
                    R"(duplicate member "meetingId")"},
        FailureCase{"DuplicateInsideRejection", R"({"rejection":{"reason":"busy","reason":"x"}})",
                    R"(duplicate member "reason")"},
        FailureCase{"NotAnObject", "null", "the import answer must be a JSON object, not null"},
        FailureCase{"SecondValueAfterFirst", "{} {}",
                    "invalid JSON: parse error at line 1, column 4: syntax error while parsing "
                    "value - unexpected '{'; expected "
                    "end of input"},
        FailureCase{"Depth128InSkippedMember",
                    R"({"x":)" + repeat("[", 127) + repeat("]", 127) + "}",
                    "nesting deeper than 127 levels"}),
    test_support::case_name);

}  // namespace
}  // namespace mcp_bridge
