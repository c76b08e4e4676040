#include "mcp/answer.hpp"

#include <gtest/gtest.h>

#include <string>

namespace {

using mcp::Json;

TEST(AnswerLines, ThePassedOnMemberIsWrittenLastWhateverItsName) {
  const json_text::CompactJson value(Json{{"b", 1}, {"a", true}});
  struct Case {
    const char* name;
    mcp::ResultBody body;
    std::string line;
  };
  const Case cases[] = {
      {"tree only", mcp::ResultBody(Json{{"isError", false}}),
       R"({"id":1,"jsonrpc":"2.0","result":{"isError":false}})"},
      {"empty tree", mcp::ResultBody(Json::object(), "structuredContent", value),
       R"({"id":1,"jsonrpc":"2.0","result":{"structuredContent":{"a":true,"b":1}}})"},
      {"value alone", mcp::ResultBody::value_alone("structuredContent", value, false),
       R"({"id":1,"jsonrpc":"2.0","result":{"content":[],"isError":false,"structuredContent":{"a":true,"b":1}}})"},
      // The value's text as the one content item, escaped as a JSON string.
      {"value alone with its text", mcp::ResultBody::value_alone("structuredContent", value, true),
       R"({"id":1,"jsonrpc":"2.0","result":{"content":[{"text":"{\"a\":true,\"b\":1}","type":"text"}],"isError":false,"structuredContent":{"a":true,"b":1}}})"},
      // A tree member whose name sorts after the passed-on one still comes first.
      {"member sorting after", mcp::ResultBody(Json{{"ttlMs", 0}}, "structuredContent", value),
       R"({"id":1,"jsonrpc":"2.0","result":{"ttlMs":0,"structuredContent":{"a":true,"b":1}}})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(mcp::success_line(1, c.body), c.line + "\n") << c.name;
    // Changed (as an envelope changes it), it still writes the same result.
    mcp::ResultBody changed = c.body;
    changed.tree_to_change();
    EXPECT_EQ(mcp::success_line(1, changed), c.line + "\n") << c.name;
    // Read back, it is the whole result.
    EXPECT_EQ(Json::parse(mcp::success_line(1, c.body))["result"], c.body.to_tree()) << c.name;
  }
}

TEST(AnswerLines, AnErrorWithoutAnIdLeavesTheMemberOut) {
  const mcp::JsonRpcError error{mcp::error_code::parse_error, "Parse error: x", std::nullopt};
  EXPECT_EQ(mcp::error_line_without_id(error),
            R"({"error":{"code":-32700,"message":"Parse error: x"},"jsonrpc":"2.0"})"
            "\n");
  EXPECT_EQ(mcp::error_line(nullptr, error),
            R"({"error":{"code":-32700,"message":"Parse error: x"},"id":null,"jsonrpc":"2.0"})"
            "\n");
}

}  // namespace
