/*
 * Checks that encode_request turns a BridgeRequest into one JSON line, and that it refuses strings
 * that are not valid UTF-8. Each case pairs a request (an optional client identity plus one
 * request kind) with the exact text expected. That pins member order, which optional members are
 * left out, and how characters are escaped, byte for byte. A separate test checks the final line
 * feed, and a second suite pairs each string field of a request with the error text it must
 * produce.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "mcp_bridge/wire_codec.hpp"
#include "support/named_case.hpp"

namespace mcp_bridge {
namespace {

// One encoding case: the request to encode and the complete expected line, trailing line feed
// included. The name from NamedCase labels the generated test.
struct EncodeCase : test_support::NamedCase {
  BridgeRequest request;
  std::string line;
};

// A client identity with both name and version, shared by the cases that expect a leading "client"
// member holding both parts.
const ClientIdentity desk{"desk-client", "1.4.0"};

class EncodeRequest : public ::testing::TestWithParam<EncodeCase> {};

// The whole encoded string is compared, so a reordered member, an extra space or a missing line
// feed fails. In the expected lines, args keys come out sorted ("b" before "meeting_id"), not in
// the order they were built, while the top-level members follow the declared order.
TEST_P(EncodeRequest, WritesMembersInDeclaredOrder) {
  const auto encoded = encode_request(GetParam().request);
  ASSERT_TRUE(encoded.has_value()) << encoded.error();
  EXPECT_EQ(*encoded, GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, EncodeRequest,
    ::testing::Values(
        EncodeCase{"ToolWithIdentity",
                   {desk, McpTool{"get-transcript", Json{{"meeting_id", "m1"}, {"b", {1, 2}}}}},
                   R"({"client":{"name":"desk-client","version":"1.4.0"},"kind":"mcpTool",)"
                   R"("name":"get-transcript","args":{"b":[1,2],"meeting_id":"m1"}})"
                   "\n"},
        EncodeCase{"ToolWithoutIdentityBeginsWithKind",
                   {std::nullopt, McpTool{"list-meetings", Json::object()}},
                   R"({"kind":"mcpTool","name":"list-meetings","args":{}})"
                   "\n"},
        EncodeCase{"ReadTool",
                   {std::nullopt, ReadTool{"search-transcripts", Json{{"query", "budget"}}}},
                   R"({"kind":"readTool","name":"search-transcripts","args":{"query":"budget"}})"
                   "\n"},
        EncodeCase{"IdentityWithoutVersionHasOnlyName",
                   {ClientIdentity{"bare", std::nullopt},
                    McpPrompt{"summarize-meeting", Json{{"meeting_id", "m2"}}}},
                   R"({"client":{"name":"bare"},"kind":"mcpPrompt","name":"summarize-meeting",)"
                   R"("args":{"meeting_id":"m2"}})"
                   "\n"},
        EncodeCase{"ResourceRead",
                   {std::nullopt, McpResourceRead{"meeting://m3/transcript"}},
                   R"({"kind":"mcpResourceRead","uri":"meeting://m3/transcript"})"
                   "\n"},
        EncodeCase{"ResourceListWithIdentity",
                   {desk, McpResourceList{}},
                   R"({"client":{"name":"desk-client","version":"1.4.0"},)"
                   R"("kind":"mcpResourceList"})"
                   "\n"},
        EncodeCase{"ResourceListAlone",
                   {std::nullopt, McpResourceList{}},
                   R"({"kind":"mcpResourceList"})"
                   "\n"},
        EncodeCase{"ImportWithoutTitleLeavesItOut",
                   {std::nullopt, StartImport{"/Users/a/rec.m4a", std::nullopt}},
                   R"({"kind":"startImport","filePath":"/Users/a/rec.m4a"})"
                   "\n"},
        EncodeCase{"ImportWithEmptyTitleWritesIt",
                   {std::nullopt, StartImport{"/Users/a/rec.m4a", ""}},
                   R"({"kind":"startImport","filePath":"/Users/a/rec.m4a","title":""})"
                   "\n"},
        EncodeCase{"ImportWithTitle",
                   {desk, StartImport{"/r.wav", "Weekly sync"}},
                   R"({"client":{"name":"desk-client","version":"1.4.0"},"kind":"startImport",)"
                   R"("filePath":"/r.wav","title":"Weekly sync"})"
                   "\n"},
        EncodeCase{"NonAsciiAsPlainUtf8",
                   {ClientIdentity{"Büro", "β"},
                    McpTool{"get-meeting", Json{{"titel", "Café 会議 🎙"}, {"ü", "\u2028"}}}},
                   "{\"client\":{\"name\":\"Büro\",\"version\":\"β\"},\"kind\":\"mcpTool\","
                   "\"name\":\"get-meeting\",\"args\":{\"titel\":\"Café 会議 🎙\","
                   "\"ü\":\"\u2028\"}}\n"},
        EncodeCase{"EscapesQuotesBackslashesAndControls",
                   {ClientIdentity{"a\"b", "c\\d"},
                    StartImport{"/tmp/x\ny.m4a", std::string("t\tq\x01\x1f\r\b\f\x7f", 9)}},
                   R"({"client":{"name":"a\"b","version":"c\\d"},"kind":"startImport",)"
                   R"("filePath":"/tmp/x\ny.m4a","title":"t\tq\u0001\u001f\r\b\f)"
                   "\x7f\"}\n"},
        EncodeCase{"EscapesInsideArgs",
                   {std::nullopt, McpTool{"t", Json{{"line\nkey", "v\"\n"}}}},
                   R"({"kind":"mcpTool","name":"t","args":{"line\nkey":"v\"\n"}})"
                   "\n"}),
    test_support::case_name);

// The line feed that ends the line is the only raw one, whatever the strings hold.
TEST(EncodeRequestLine, EndsInItsOnlyLineFeed) {
  // Line feeds are placed in every string field, including an args key and an array element, and
  // each must come out escaped.
  const auto encoded = encode_request(
      {ClientIdentity{"x\n", "\n"}, McpPrompt{"\n\n", Json{{"\n", Json::array({"\n"})}}}});
  ASSERT_TRUE(encoded.has_value()) << encoded.error();
  // find returns the first raw line feed, and it equals the last index only when that line feed is
  // the sole raw one in the string.
  EXPECT_EQ(encoded->find('\n'), encoded->size() - 1);
}

// A request holding one string that is not valid UTF-8, paired with the exact error that encoding
// it must return.
struct InvalidUtf8Case : test_support::NamedCase {
  BridgeRequest request;
  std::string error;
};

class EncodeInvalidUtf8 : public ::testing::TestWithParam<InvalidUtf8Case> {};

TEST_P(EncodeInvalidUtf8, Fails) {
  const auto encoded = encode_request(GetParam().request);
  // On an unexpected success, the streamed line shows what was produced.
  ASSERT_FALSE(encoded.has_value()) << *encoded;
  EXPECT_EQ(encoded.error(), GetParam().error);
}

// An ordinary byte comes first, so the faulty byte sits at index 1, which the shared error text
// names along with its hex value.
const std::string bad = "a\xff";
const std::string bad_error = "cannot encode the request: invalid UTF-8 byte at index 1: 0xFF";

// Each case puts an invalid string in a different field, args keys and values included, so no
// field is skipped by the check. In the Title case, the expected error names index 1 and the value
// 0x28, the title's second byte.
INSTANTIATE_TEST_SUITE_P(
    Strings, EncodeInvalidUtf8,
    ::testing::Values(
        InvalidUtf8Case{"ClientName", {ClientIdentity{bad, "1"}, McpResourceList{}}, bad_error},
        InvalidUtf8Case{"ClientVersion", {ClientIdentity{"c", bad}, McpResourceList{}}, bad_error},
        InvalidUtf8Case{"ToolName", {std::nullopt, McpTool{bad, Json::object()}}, bad_error},
        InvalidUtf8Case{"ArgsValue", {std::nullopt, ReadTool{"t", Json{{"q", bad}}}}, bad_error},
        InvalidUtf8Case{"ArgsKey", {std::nullopt, McpPrompt{"p", Json{{bad, 1}}}}, bad_error},
        InvalidUtf8Case{"Uri", {std::nullopt, McpResourceRead{bad}}, bad_error},
        InvalidUtf8Case{"FilePath", {std::nullopt, StartImport{bad, std::nullopt}}, bad_error},
        InvalidUtf8Case{"Title",
                        {std::nullopt, StartImport{"/f", "\xc3("}},
                        "cannot encode the request: invalid UTF-8 byte at index 1: 0x28"}),
    test_support::case_name);

}  // namespace
}  // namespace mcp_bridge
