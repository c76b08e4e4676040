/*
 * Pins the text `render_reply` produces for each kind of reply: the kind's name, then its fields
 * in braces as `name: value` pairs. Strings are quoted, with quotes, backslashes and line breaks
 * escaped. Lists appear in brackets separated by ", ", and structured JSON appears in its compact
 * dumped form.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "mcp_server/reply_rendering.hpp"
#include "support/named_case.hpp"

namespace mcp_server {
namespace {

namespace reply = mcp_bridge::reply;
using mcp_bridge::McpReply;
using mcp_bridge::ResourceEntry;

// `reply` holds one reply of any kind; `expected` is the exact rendered text.
struct RenderingCase : test_support::NamedCase {
  McpReply reply;
  std::string expected;
};

class RenderReply : public testing::TestWithParam<RenderingCase> {};

// The comparison is exact, so the spacing and field order in each expected string are part of the
// contract.
TEST_P(RenderReply, NamesTheKindAndItsFields) {
  EXPECT_EQ(render_reply(GetParam().reply), GetParam().expected);
}

// In the escaping case, a message holding a quote, a backslash and a line break renders them as
// backslash escapes inside the quotes. An empty resource list still names its field and renders as
// `entries: []`.
INSTANTIATE_TEST_SUITE_P(
    Cases, RenderReply,
    testing::Values(
        RenderingCase{"NotFound", reply::NotFound{"gone"}, R"(NotFound { message: "gone" })"},
        RenderingCase{"Prompt", reply::Prompt{"t"}, R"(Prompt { text: "t" })"},
        RenderingCase{"Resource", reply::Resource{"u", "t"}, R"(Resource { uri: "u", text: "t" })"},
        RenderingCase{"ResourceListWithOneEntry",
                      reply::ResourceList{{ResourceEntry{"u", "n", "d"}}},
                      R"(ResourceList { entries: [ResourceEntry { uri: "u", name: "n", )"
                      R"(description: "d" }] })"},
        RenderingCase{"ResourceListWithTwoEntries",
                      reply::ResourceList{{ResourceEntry{"meeting://1", "One", "first"},
                                           ResourceEntry{"meeting://2", "Two", "second"}}},
                      R"(ResourceList { entries: [ResourceEntry { uri: "meeting://1", )"
                      R"(name: "One", description: "first" }, ResourceEntry { )"
                      R"(uri: "meeting://2", name: "Two", description: "second" }] })"},
        RenderingCase{"EmptyResourceList", reply::ResourceList{}, "ResourceList { entries: [] }"},
        RenderingCase{"EscapesQuotesBackslashesAndLineBreaks",
                      reply::NotFound{"say \"hi\"\\\nnext"},
                      R"(NotFound { message: "say \"hi\"\\\nnext" })"},
        RenderingCase{"Text", reply::Text{"m", true}, R"(Text { message: "m", is_error: true })"},
        RenderingCase{"Failed", reply::Failed{"boom"}, R"(Failed { message: "boom" })"},
        RenderingCase{"Structured", reply::Structured{mcp_bridge::Json{{"a", 1}}},
                      R"(Structured { value: {"a":1} })"}),
    test_support::case_name);

}  // namespace
}  // namespace mcp_server
