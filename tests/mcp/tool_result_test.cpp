/*
 * Checks how mcp::ToolResult lays out a tool result for each protocol era. A value passed to
 * ToolResult::structured goes through to_result(era).to_tree(), and comes out as compact content
 * text, as structuredContent, or as both, depending on the era and the kind of value. Error
 * results built from text are the same in every era.
 */
#include "mcp/tool_result.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using mcp::Json;

Json text(const std::string& text) {
  return Json{{"type", "text"}, {"text", text}};
}

// content is the exact expected content array, and has_structured says whether structuredContent
// must appear and equal value.
struct ShapeCase {
  const char* name;
  mcp::Era era;
  Json value;
  Json content;
  bool has_structured;
};

// Every client reads a structured value: as compact text where its revision cannot hold it,
// and as text beside it where the revision advises that.
TEST(ToolResultShape, StructuredValuesReachEveryEra) {
  const mcp::Era old = mcp::era::Legacy{"2024-11-05"};
  const mcp::Era middle = mcp::era::Legacy{"2025-03-26"};
  const mcp::Era current = mcp::era::Legacy{"2025-06-18"};
  const mcp::Era modern = mcp::era::Modern{"2026-07-28", std::nullopt};
  // The keys are out of order and one letter is not ASCII: object_text shows the text is compact,
  // with sorted keys and the letter left unescaped.
  const Json object = {{"b", 1}, {"a", "é"}};
  const std::string object_text = R"({"a":"é","b":1})";
  const Json array = {1, "two", nullptr};
  // Values other than objects get structuredContent only in modern requests. In the legacy era
  // that holds structured content, an object gets an empty content array beside it.
  const ShapeCase cases[] = {
      {"object before 2025-06-18", old, object, Json::array({text(object_text)}), true},
      {"object in 2025-03-26", middle, object, Json::array({text(object_text)}), true},
      {"object in 2025-06-18", current, object, Json::array(), true},
      {"object in a modern request", modern, object, Json::array({text(object_text)}), true},
      {"array before 2025-06-18", old, array, Json::array({text(R"([1,"two",null])")}), false},
      {"array in 2025-06-18", current, array, Json::array({text(R"([1,"two",null])")}), false},
      {"string in 2025-06-18", current, "s", Json::array({text(R"("s")")}), false},
      {"null in 2025-06-18", current, nullptr, Json::array({text("null")}), false},
      {"number in a modern request", modern, 2.5, Json::array({text("2.5")}), true},
      {"null in a modern request", modern, nullptr, Json::array({text("null")}), true},
  };
  for (const ShapeCase& c : cases) {
    const Json shaped = mcp::ToolResult::structured(c.value).to_result(c.era).to_tree();
    EXPECT_EQ(shaped["content"], c.content) << c.name;
    EXPECT_EQ(shaped["isError"], false) << c.name;
    EXPECT_EQ(shaped.contains("structuredContent"), c.has_structured) << c.name;
    if (c.has_structured) {
      EXPECT_EQ(shaped["structuredContent"], c.value) << c.name;
    }
  }
}

TEST(ToolResultShape, TextResultsAreTheSameInEveryEra) {
  for (const mcp::Era& era :
       std::vector<mcp::Era>{mcp::era::Legacy{"2024-11-05"}, mcp::era::Legacy{"2025-06-18"},
                             mcp::era::Modern{"2026-07-28", std::nullopt}}) {
    // An error result is one text item with isError true and no structuredContent, whatever the
    // era.
    EXPECT_EQ(mcp::ToolResult::error("no").to_result(era).to_tree(),
              (Json{{"content", Json::array({text("no")})}, {"isError", true}}));
  }
}

}  // namespace
