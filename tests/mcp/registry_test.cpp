/*
 * Exercises Registry, a name-keyed store of descriptors with their handlers. The handlers here are
 * ints so the tests can tell entries apart.
 */
#include "mcp/registry.hpp"

#include <gtest/gtest.h>

#include <string>

#include "mcp/prompt_descriptor.hpp"
#include "mcp/tool_descriptor.hpp"

namespace mcp {
namespace {

using Tools = Registry<ToolDescriptor, int>;

// Builds an entry whose other two descriptor fields are left empty.
Tools::Entry tool(std::string name, std::string description, int handler) {
  return {ToolDescriptor{std::move(name), std::move(description), nullptr, {}}, handler};
}

// Inserting a name that is already taken replaces both the descriptor and the handler. names() and
// list() are sorted in byte order, which puts a before a-b before b.
TEST(Registry, ListsByNameAndReplacesAnEntryOfTheSameName) {
  Tools tools;
  tools.insert(tool("b", "first b", 1));
  tools.insert(tool("a-b", "a-b", 2));
  tools.insert(tool("a", "a", 3));
  tools.insert(tool("b", "second b", 4));
  EXPECT_EQ(tools.names(), Json::parse(R"(["a","a-b","b"])"));
  ASSERT_NE(tools.find("b"), nullptr);
  EXPECT_EQ(tools.find("b")->handler, 4);
  EXPECT_EQ(tools.find("b")->descriptor.description, "second b");
  EXPECT_EQ(tools.list().at(2).at("description"), "second b");
}

// Lookups are case-sensitive. set_description and remove return false and change nothing for a
// name the registry does not hold.
TEST(Registry, RemovesAndRedescribesOnlyNamesItHolds) {
  Tools tools;
  tools.insert(tool("a", "old", 1));
  EXPECT_FALSE(tools.set_description("A", "new"));
  EXPECT_TRUE(tools.set_description("a", "new"));
  EXPECT_EQ(tools.find("a")->descriptor.description, "new");
  EXPECT_FALSE(tools.remove("b"));
  EXPECT_TRUE(tools.remove("a"));
  EXPECT_EQ(tools.find("a"), nullptr);
  EXPECT_EQ(tools.size(), 0u);
  EXPECT_EQ(tools.list(), Json::array());
}

// list() also sorts by name, and leaves out a description that is nullopt and an empty arguments
// list.
TEST(Registry, PublishesPromptsThroughTheirDescriptor) {
  Registry<PromptDescriptor, int> prompts;
  prompts.insert({PromptDescriptor{"zeta", std::nullopt, {}}, 1});
  prompts.insert({PromptDescriptor{"alpha", "The alpha prompt", {{"meeting_id", "Id", true}}}, 2});
  EXPECT_EQ(prompts.list(), Json::parse(R"([
    {"name":"alpha","description":"The alpha prompt",
     "arguments":[{"name":"meeting_id","description":"Id","required":true}]},
    {"name":"zeta"}])"));
}

}  // namespace
}  // namespace mcp
