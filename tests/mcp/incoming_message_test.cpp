/*
 * Checks how classify_line sorts one input line into a request, notification, response or an
 * Invalid that carries its JSON-RPC error answer, and that blank lines give no message at all.
 * Table rows go through InvalidLine, which compares the whole answer with JSON built by
 * parse_error for lines that do not parse, and by invalid_request for parsed values that are not a
 * valid message. Single tests cover bad UTF-8, trailing bytes, repeated members, blank lines, the
 * id types that are kept, the nesting limit passed as a second argument, and the answer from
 * oversized_line.
 */
#include "mcp/incoming_message.hpp"

#include <gtest/gtest.h>

#include <string>

#include "support/named_case.hpp"
#include "support/trailing_bytes.hpp"

namespace {

using mcp::Json;

// One table row: the name from NamedCase, a single input line, and the expected answer as JSON
// text. The answer is parsed before comparing, so key order and spacing do not matter.
struct InvalidCase : test_support::NamedCase {
  std::string line;
  std::string answer;  // the exact error answer
};

class InvalidLine : public testing::TestWithParam<InvalidCase> {};

TEST_P(InvalidLine, IsAnsweredWithItsError) {
  auto message = mcp::classify_line(GetParam().line);
  ASSERT_TRUE(message.has_value());
  // A line that gives a message other than an Invalid fails here, before answer() is read.
  auto* invalid = std::get_if<mcp::Invalid>(&*message);
  ASSERT_NE(invalid, nullptr);
  EXPECT_EQ(invalid->answer(), Json::parse(GetParam().answer));
}

// Builds the -32700 answer, whose id is null because nothing was parsed to take an id from.
std::string parse_error(const std::string& message) {
  return Json{
      {"jsonrpc", "2.0"}, {"id", nullptr}, {"error", {{"code", -32700}, {"message", message}}}}
      .dump();
}

// Both arguments are spliced in as raw JSON text: id must already be JSON, such as 1 or a quoted
// string, and reason must have its quotes escaped, which is why the table writes \" inside its raw
// strings.
std::string invalid_request(const std::string& id, const std::string& reason) {
  return R"({"jsonrpc":"2.0","id":)" + id +
         R"(,"error":{"code":-32600,"message":"Invalid Request: )" + reason + R"("}})";
}

// The parser quotes the whole unfinished string; the answer keeps the first 200 bytes.
std::string cut_detail() {
  // This is the prefix the parser writes before it quotes the unfinished string; the leading
  // "Parse error: " is not counted in the 200 bytes.
  const std::string detail =
      "parse error at line 1, column 302: syntax error while parsing value - invalid string: "
      "missing closing quote; last read: '\"";
  std::string text = "Parse error: " + detail;
  // The input is an unclosed quote followed by 300 'a' bytes. The detail is 122 bytes up to and
  // including the quoted opening quote, so 78 'a' bytes bring it to the 200 that are kept, and
  // "..." follows them.
  text.append(200 - detail.size(), 'a');
  return text + "...";
}

// Lines the JSON parser rejects: each is answered with -32700 and the parser's own message after
// "Parse error: ".
INSTANTIATE_TEST_SUITE_P(
    ParseErrors, InvalidLine,
    testing::Values(
        InvalidCase{"Garbage", "garbage",
                    parse_error("Parse error: parse error at line 1, column 1: syntax "
                                "error while parsing value - invalid literal; last "
                                "read: 'g'")},
        InvalidCase{"UnfinishedObject", R"({"jsonrpc":"2.0",)",
                    parse_error("Parse error: parse error at line 1, column 18: syntax error while "
                                "parsing object key - unexpected end of input; expected string "
                                "literal")},
        // Two values on one line are not one message.
        InvalidCase{"TwoValues", "{} {}",
                    parse_error("Parse error: parse error at line 1, column 4: syntax "
                                "error while parsing value - unexpected '{'; expected end "
                                "of input")},
        // A long quotation of the input is cut short.
        InvalidCase{"LongQuotationCutShort", std::string("\"").append(300, 'a'),
                    parse_error(cut_detail())},
        InvalidCase{"DeepNesting", std::string(100000, '['),
                    parse_error("Parse error: nesting deeper than 512 levels")}),
    test_support::case_name);

// Lines that parse as JSON but are not one valid message get -32600. The id is echoed only when
// the value is an object whose id is a string or a number; arrays (batches included), scalars,
// null and ids of any other type all answer with a null id.
INSTANTIATE_TEST_SUITE_P(
    InvalidRequests, InvalidLine,
    testing::Values(
        InvalidCase{"EmptyArray", "[]", invalid_request("null", "not a JSON object")},
        InvalidCase{"Batch", R"([{"jsonrpc":"2.0","id":1,"method":"ping"}])",
                    invalid_request("null", "not a JSON object")},
        InvalidCase{"Number", "42", invalid_request("null", "not a JSON object")},
        InvalidCase{"String", R"("ping")", invalid_request("null", "not a JSON object")},
        InvalidCase{"Null", "null", invalid_request("null", "not a JSON object")},
        InvalidCase{"NoJsonrpc", R"({"id":1,"method":"ping"})",
                    invalid_request("1", R"(\"jsonrpc\" is not \"2.0\")")},
        InvalidCase{"JsonrpcOneDotZero", R"({"jsonrpc":"1.0","id":"a","method":"ping"})",
                    invalid_request(R"("a")", R"(\"jsonrpc\" is not \"2.0\")")},
        InvalidCase{"JsonrpcNumber", R"({"jsonrpc":2.0,"id":1,"method":"ping"})",
                    invalid_request("1", R"(\"jsonrpc\" is not \"2.0\")")},
        InvalidCase{"NeitherRequestNorResponse", R"({"jsonrpc":"2.0","id":1})",
                    invalid_request("1", "neither a request, a notification nor a response")},
        InvalidCase{"MethodNumber", R"({"jsonrpc":"2.0","id":1,"method":7})",
                    invalid_request("1", R"(\"method\" is not a string)")},
        InvalidCase{"MethodNull", R"({"jsonrpc":"2.0","method":null})",
                    invalid_request("null", R"(\"method\" is not a string)")},
        InvalidCase{"ParamsString", R"({"jsonrpc":"2.0","id":1,"method":"ping","params":"x"})",
                    invalid_request("1", R"(\"params\" is neither an object nor an array)")},
        InvalidCase{"IdNull", R"({"jsonrpc":"2.0","id":null,"method":"ping"})",
                    invalid_request("null", R"(\"id\" is neither a string nor a number)")},
        InvalidCase{"IdBoolean", R"({"jsonrpc":"2.0","id":true,"method":"ping"})",
                    invalid_request("null", R"(\"id\" is neither a string nor a number)")},
        InvalidCase{"IdObject", R"({"jsonrpc":"2.0","id":{"n":1},"method":"ping"})",
                    invalid_request("null", R"(\"id\" is neither a string nor a number)")},
        InvalidCase{"IdArray", R"({"jsonrpc":"2.0","id":[1],"method":"ping"})",
                    invalid_request("null", R"(\"id\" is neither a string nor a number)")}),
    test_support::case_name);

// The byte after the opening quote is not valid UTF-8, so the parser fails at column 3, and the
// expected message quotes that byte back as it was read.
TEST(ClassifyLine, InvalidUtf8IsAParseError) {
  auto message = mcp::classify_line("[\"\xff\"]");
  ASSERT_TRUE(message.has_value());
  const Json answer = std::get<mcp::Invalid>(*message).answer();
  EXPECT_EQ(answer["id"], nullptr);
  EXPECT_EQ(answer["error"]["code"], -32700);
  EXPECT_EQ(answer["error"]["message"],
            "Parse error: parse error at line 1, column 3: syntax error while parsing value - "
            "invalid string: ill-formed UTF-8 byte; last read: '\"\xff'");
}

// Every byte of a line counts: nothing but whitespace may follow the message, not even after a
// NUL byte, which the JSON library alone takes for the end of the input.
TEST(ClassifyLine, AnythingAfterTheMessageIsAParseError) {
  // This line is 40 bytes, so in the NUL case below the NUL sits at index 40, right after the
  // closing brace.
  const std::string ping = R"({"jsonrpc":"2.0","id":1,"method":"ping"})";
  // Trailing spaces and tabs are accepted, and the same line still classifies as a Request.
  ASSERT_TRUE(std::holds_alternative<mcp::Request>(*mcp::classify_line(ping + " \t")));
  // Each suffix from the support helper must turn the line into a -32700 answer with a null id.
  // The suffix is printed on failure because it may hold unprintable bytes.
  for (const std::string& suffix : test_support::breaking_suffixes(300)) {
    auto message = mcp::classify_line(ping + suffix);
    ASSERT_TRUE(message.has_value());
    const auto* invalid = std::get_if<mcp::Invalid>(&*message);
    ASSERT_NE(invalid, nullptr) << testing::PrintToString(suffix);
    EXPECT_EQ(invalid->answer()["error"]["code"], -32700) << testing::PrintToString(suffix);
    EXPECT_EQ(invalid->answer()["id"], nullptr);
  }
  // The length argument keeps the NUL and the bytes after it; built from the literal alone, the
  // string would stop at the NUL. The answer names the index of the NUL rather than quoting what
  // follows it.
  auto nul_then_garbage = mcp::classify_line(ping + std::string("\0garbage", 8));
  EXPECT_EQ(std::get<mcp::Invalid>(*nul_then_garbage).answer(),
            Json::parse(parse_error("Parse error: NUL byte at index 40")));
}

// When a key repeats, the later value wins, both for method at the top level and for keys inside
// params.
TEST(ClassifyLine, RepeatedMemberKeepsTheLastValue) {
  auto message = mcp::classify_line(
      R"({"jsonrpc":"2.0","id":1,"method":"tools/list","method":"ping","params":{"a":1,"a":2}})");
  ASSERT_TRUE(message.has_value());
  const auto* request = std::get_if<mcp::Request>(&*message);
  ASSERT_NE(request, nullptr);
  EXPECT_EQ(request->method, "ping");
  EXPECT_EQ(request->params, (Json{{"a", 2}}));
}

// Empty and whitespace-only lines, a lone carriage return included, give no message and so no
// answer.
TEST(ClassifyLine, BlankLinesAreSkipped) {
  for (const char* line : {"", " ", "\t \r", "\r"}) {
    EXPECT_FALSE(mcp::classify_line(line).has_value()) << '"' << line << '"';
  }
}

// Each request keeps its id as sent. params stays null when it is absent or null, and otherwise
// keeps its object or array.
TEST(ClassifyLine, RequestsKeepIdMethodAndParams) {
  struct Case {
    const char* line;
    Json id;
    const char* method;
    Json params;
  };
  // Member order does not matter, as the last row shows with jsonrpc written last. Its id is the
  // largest unsigned 64-bit value, which must stay an unsigned integer rather than become a
  // floating-point number.
  const Case cases[] = {
      {R"({"jsonrpc":"2.0","id":1,"method":"tools/list"})", 1, "tools/list", nullptr},
      {R"({"jsonrpc":"2.0","id":"x-1","method":"ping","params":{}})", "x-1", "ping",
       Json::object()},
      {R"({"jsonrpc":"2.0","id":-7,"method":"a","params":[1,2]})", -7, "a", Json{1, 2}},
      {R"({"jsonrpc":"2.0","id":2.5,"method":"a","params":null})", 2.5, "a", nullptr},
      {R"({"method":"tools/call","params":{"name":"n"},"id":18446744073709551615,"jsonrpc":"2.0"})",
       Json(18446744073709551615ull), "tools/call", Json{{"name", "n"}}},
  };
  for (const Case& c : cases) {
    auto message = mcp::classify_line(c.line);
    ASSERT_TRUE(message.has_value()) << c.line;
    auto* request = std::get_if<mcp::Request>(&*message);
    ASSERT_NE(request, nullptr) << c.line;
    EXPECT_EQ(request->id, c.id) << c.line;
    EXPECT_EQ(request->id.dump(), c.id.dump()) << c.line;  // same number type
    EXPECT_EQ(request->method, c.method) << c.line;
    EXPECT_EQ(request->params, c.params) << c.line;
  }
}

// A method without an id is a notification. An object with an id and either a result or an error
// is a response, and unlike a request, a response may carry a null id.
TEST(ClassifyLine, NotificationsAndResponses) {
  auto notification = mcp::classify_line(
      R"({"jsonrpc":"2.0","method":"notifications/cancelled","params":{"a":1}})");
  ASSERT_TRUE(notification && std::holds_alternative<mcp::Notification>(*notification));
  EXPECT_EQ(std::get<mcp::Notification>(*notification).method, "notifications/cancelled");
  EXPECT_EQ(std::get<mcp::Notification>(*notification).params, (Json{{"a", 1}}));

  for (const char* line : {R"({"jsonrpc":"2.0","id":3,"result":{}})",
                           R"({"jsonrpc":"2.0","id":"r","error":{"code":1,"message":"m"}})",
                           R"({"jsonrpc":"2.0","id":null,"error":{"code":1,"message":"m"}})"}) {
    auto response = mcp::classify_line(line);
    ASSERT_TRUE(response.has_value()) << line;
    EXPECT_TRUE(std::holds_alternative<mcp::Response>(*response)) << line;
  }
}

TEST(ClassifyLine, NestingIsLimitedByDepth) {
  // The request object is level 1, "params" level 2, the array level 3.
  const char* three_levels = R"({"jsonrpc":"2.0","id":1,"method":"m","params":{"a":[1]}})";
  const char* four_levels = R"({"jsonrpc":"2.0","id":1,"method":"m","params":{"a":[[1]]}})";
  // The second argument sets the depth limit: three levels pass under a limit of 3, and four are
  // refused with an answer that names the limit.
  auto accepted = mcp::classify_line(three_levels, 3);
  ASSERT_TRUE(accepted.has_value());
  EXPECT_TRUE(std::holds_alternative<mcp::Request>(*accepted));

  auto refused = mcp::classify_line(four_levels, 3);
  ASSERT_TRUE(refused.has_value());
  ASSERT_TRUE(std::holds_alternative<mcp::Invalid>(*refused));
  EXPECT_EQ(std::get<mcp::Invalid>(*refused).answer(),
            Json::parse(parse_error("Parse error: nesting deeper than 3 levels")));

  // Without a second argument the limit is 512. 512 nested arrays parse and are then refused only
  // for not being an object, while 513 fail during parsing.
  const std::string deepest_allowed = std::string(512, '[') + std::string(512, ']');
  auto at_limit = mcp::classify_line(deepest_allowed);
  ASSERT_TRUE(at_limit.has_value());
  EXPECT_EQ(std::get<mcp::Invalid>(*at_limit).answer(),
            Json::parse(invalid_request("null", "not a JSON object")));
  auto over_limit = mcp::classify_line("[" + deepest_allowed + "]");
  ASSERT_TRUE(over_limit.has_value());
  EXPECT_EQ(std::get<mcp::Invalid>(*over_limit).answer(),
            Json::parse(parse_error("Parse error: nesting deeper than 512 levels")));
}

// The answer names whatever byte limit is passed in; no line is given or parsed here.
TEST(OversizedLine, NamesTheLimit) {
  EXPECT_EQ(mcp::oversized_line(67108864).answer(),
            Json::parse(parse_error("Parse error: line longer than 67108864 bytes")));
}

}  // namespace
