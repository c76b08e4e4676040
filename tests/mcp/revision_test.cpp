/*
 * Checks the protocol's revision table: how negotiate picks both the version string answered to
 * initialize and the revision whose rules serve the session, how stateless revisions are looked
 * up, and how shape_result, shape_error and tool_call_result give results and errors the form each
 * revision expects. The revision helper finds a row of revisions() by its exact version, so the
 * shaping tests name rows by their version string.
 */
#include "mcp/revision.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mcp/revision_shape.hpp"
#include "support/named_case.hpp"

namespace {

using mcp::Json;

// Throws for an unknown version, so a mistyped row name fails the test instead of returning a
// wrong row.
const mcp::Revision& revision(std::string_view version) {
  for (const mcp::Revision& row : mcp::revisions()) {
    if (row.version == version) {
      return row;
    }
  }
  throw std::invalid_argument("no revision " + std::string(version));
}

struct VersionCase : test_support::NamedCase {
  const char* params;
  const char* expected;
  const char* rules;  // the revision whose rules serve the session
};

class Negotiate : public testing::TestWithParam<VersionCase> {};

// The answered version and the rules can differ. A string earlier than any listed revision comes
// back as sent but is served by the oldest rules. A string that falls between two listed versions,
// as in BetweenOlder and PrefixOfLatest, is served by the revision that sorts just before it.
// Non-string versions and invalid params fall back to the newest revision that initialize can
// offer.
TEST_P(Negotiate, AnswersTheOlderOfClientAndNewestOffered) {
  const mcp::Negotiated negotiated = mcp::negotiate(Json::parse(GetParam().params));
  EXPECT_EQ(negotiated.version, GetParam().expected);
  EXPECT_EQ(negotiated.rules->version, GetParam().rules);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Negotiate,
    testing::Values(
        VersionCase{"Oldest", R"({"protocolVersion":"2024-11-05"})", "2024-11-05", "2024-11-05"},
        VersionCase{"Middle", R"({"protocolVersion":"2025-03-26"})", "2025-03-26", "2025-03-26"},
        VersionCase{"Latest", R"({"protocolVersion":"2025-06-18"})", "2025-06-18", "2025-06-18"},
        VersionCase{"DayAfterLatest", R"({"protocolVersion":"2025-06-19"})", "2025-06-18",
                    "2025-06-18"},
        VersionCase{"DayBeforeNewest", R"({"protocolVersion":"2025-11-24"})", "2025-06-18",
                    "2025-06-18"},
        VersionCase{"Newest", R"({"protocolVersion":"2025-11-25"})", "2025-11-25", "2025-11-25"},
        VersionCase{"FarFuture", R"({"protocolVersion":"2099-01-01"})", "2025-11-25", "2025-11-25"},
        // A stateless revision is never negotiated by initialize.
        VersionCase{"Stateless", R"({"protocolVersion":"2026-07-28"})", "2025-11-25", "2025-11-25"},
        // Not looked up in any list: any earlier string comes back as sent, served by the rules
        // of the revision before it.
        VersionCase{"EarlierUnknown", R"({"protocolVersion":"1999"})", "1999", "2024-11-05"},
        VersionCase{"BetweenOlder", R"({"protocolVersion":"2025-01-01"})", "2025-01-01",
                    "2024-11-05"},
        VersionCase{"PrefixOfLatest", R"({"protocolVersion":"2025-06-1"})", "2025-06-1",
                    "2025-03-26"},
        VersionCase{"LatestWithSuffix", R"({"protocolVersion":"2025-06-18a"})", "2025-06-18",
                    "2025-06-18"},
        VersionCase{"Empty", R"({"protocolVersion":""})", "", "2024-11-05"},
        VersionCase{"Letters", R"({"protocolVersion":"draft"})", "2025-11-25", "2025-11-25"},
        // Bytes above 0x7f sort after every ASCII byte.
        VersionCase{"NonAscii", R"({"protocolVersion":"\u00e9"})", "2025-11-25", "2025-11-25"},
        VersionCase{"Number", R"({"protocolVersion":20240101})", "2025-11-25", "2025-11-25"},
        VersionCase{"Null", R"({"protocolVersion":null})", "2025-11-25", "2025-11-25"},
        VersionCase{"Absent", R"({})", "2025-11-25", "2025-11-25"},
        VersionCase{"ParamsNull", R"(null)", "2025-11-25", "2025-11-25"},
        VersionCase{"ParamsArray", R"(["2024-11-05"])", "2025-11-25", "2025-11-25"}),
    test_support::case_name);

// Only an exact match finds a stateless revision; a version that initialize negotiates, or a
// prefix of the stateless one, gives nullptr.
TEST(Revisions, StatelessOnesAreFoundByTheirExactVersion) {
  ASSERT_NE(mcp::stateless_revision("2026-07-28"), nullptr);
  EXPECT_EQ(mcp::stateless_revision("2025-06-18"), nullptr);
  EXPECT_EQ(mcp::stateless_revision("2026-07-2"), nullptr);
  EXPECT_EQ(mcp::stateless_versions(), Json::array({"2026-07-28"}));
}

const Json server_info = {{"name", "s"}, {"version", "1"}};

// An older revision returns the result unchanged, while the stateless one adds resultType, the
// server identity under _meta and any cache hint.
TEST(ShapeResult, EnvelopeOnlyWhereTheRevisionHasOne) {
  const Json plain = {{"tools", Json::array()}};
  EXPECT_EQ(mcp::shape_result(revision("2025-06-18"), plain, server_info, std::nullopt).tree(),
            plain);
  EXPECT_EQ(mcp::shape_result(revision("2026-07-28"), plain, server_info, std::nullopt).tree(),
            (Json{{"tools", Json::array()},
                  {"resultType", "complete"},
                  {"_meta", {{"io.modelcontextprotocol/serverInfo", server_info}}}}));
  const Json shared = mcp::shape_result(revision("2026-07-28"), Json::object(), server_info,
                                        mcp::CacheHint{60'000, mcp::CacheHint::Scope::public_scope})
                          .tree();
  EXPECT_EQ(shared["ttlMs"], 60'000);
  EXPECT_EQ(shared["cacheScope"], "public");
  const Json own = mcp::shape_result(revision("2026-07-28"), Json::object(), server_info,
                                     mcp::CacheHint{0, mcp::CacheHint::Scope::private_scope})
                       .tree();
  EXPECT_EQ(own["ttlMs"], 0);
  EXPECT_EQ(own["cacheScope"], "private");
}

// Only the stateless revision renumbers a missing resource as invalid params; every revision
// passes the other listed codes through unchanged.
TEST(ShapeError, AMissingResourceIsNumberedByTheRevision) {
  const mcp::JsonRpcError missing{mcp::error_code::resource_not_found, "gone", std::nullopt};
  EXPECT_EQ(mcp::shape_error(revision("2025-06-18"), missing).code,
            mcp::error_code::resource_not_found);
  EXPECT_EQ(mcp::shape_error(revision("2026-07-28"), missing).code,
            mcp::error_code::invalid_params);
  for (int code : {-32600, -32601, -32602, -32603, -32022}) {
    for (const mcp::Revision& row : mcp::revisions()) {
      EXPECT_EQ(mcp::shape_error(row, {code, "m", std::nullopt}).code, code) << row.version;
    }
  }
}

Json text(const std::string& text) {
  return Json{{"type", "text"}, {"text", text}};
}

// tool_call_result gives either a result or a request error. The error is wrapped under an error
// key so that both outcomes can be compared as one tree.
Json tool_result(std::string_view version, mcp::ToolOutcome outcome) {
  auto result = mcp::tool_call_result(revision(version), std::move(outcome));
  return result ? result->to_tree() : Json{{"error", result.error().to_json()}};
}

struct ShapeCase {
  const char* name;
  const char* version;
  Json value;
  Json content;
  bool has_structured;
};

// Every client reads a structured value: as compact text where its revision cannot hold it,
// and as text beside it where the revision advises that.
TEST(ToolCallResult, StructuredValuesReachEveryRevision) {
  // The object is built with b before a, yet its text lists a first, because the Json type orders
  // object keys when it dumps them. In every revision the content is that compact text.
  // structuredContent is kept for objects in every revision, but for arrays, strings, numbers and
  // null only in the stateless revision.
  const Json object = {{"b", 1}, {"a", "é"}};
  const std::string object_text = R"({"a":"é","b":1})";
  const Json array = {1, "two", nullptr};
  const ShapeCase cases[] = {
      {"object in 2024-11-05", "2024-11-05", object, Json::array({text(object_text)}), true},
      {"object in 2025-03-26", "2025-03-26", object, Json::array({text(object_text)}), true},
      {"object in 2025-06-18", "2025-06-18", object, Json::array({text(object_text)}), true},
      {"object in 2025-11-25", "2025-11-25", object, Json::array({text(object_text)}), true},
      {"array in 2025-11-25", "2025-11-25", array, Json::array({text(R"([1,"two",null])")}), false},
      {"object in 2026-07-28", "2026-07-28", object, Json::array({text(object_text)}), true},
      {"array in 2024-11-05", "2024-11-05", array, Json::array({text(R"([1,"two",null])")}), false},
      {"array in 2025-06-18", "2025-06-18", array, Json::array({text(R"([1,"two",null])")}), false},
      {"string in 2025-06-18", "2025-06-18", "s", Json::array({text(R"("s")")}), false},
      {"null in 2025-06-18", "2025-06-18", nullptr, Json::array({text("null")}), false},
      {"number in 2026-07-28", "2026-07-28", 2.5, Json::array({text("2.5")}), true},
      {"null in 2026-07-28", "2026-07-28", nullptr, Json::array({text("null")}), true},
  };
  for (const ShapeCase& c : cases) {
    const Json shaped = tool_result(c.version, mcp::ToolResult::structured(c.value));
    EXPECT_EQ(shaped["content"], c.content) << c.name;
    EXPECT_EQ(shaped["isError"], false) << c.name;
    EXPECT_EQ(shaped.contains("structuredContent"), c.has_structured) << c.name;
    if (c.has_structured) {
      EXPECT_EQ(shaped["structuredContent"], c.value) << c.name;
    }
  }
}

// ToolResult::error becomes text content flagged isError, while a ToolCallError becomes the
// JSON-RPC error of the request, the same in every revision.
TEST(ToolCallResult, TextResultsAndRequestErrorsAreTheSameInEveryRevision) {
  for (const mcp::Revision& row : mcp::revisions()) {
    EXPECT_EQ(tool_result(row.version, mcp::ToolResult::error("no")),
              (Json{{"content", Json::array({text("no")})}, {"isError", true}}))
        << row.version;
    EXPECT_EQ(tool_result(row.version, tl::unexpected(mcp::ToolCallError(mcp::JsonRpcError{
                                           -32602, "tool not found", std::nullopt}))),
              (Json{{"error", {{"code", -32602}, {"message", "tool not found"}}}}))
        << row.version;
  }
}

// Arguments that fail to decode get the message prefixed with "failed to deserialize parameters:
// ". Each revision's argument_errors decides whether that comes back as a tool result flagged
// isError or as a -32602 request error.
TEST(ToolCallResult, ArgumentsThatDoNotDecodeAreAnsweredAsTheRevisionSays) {
  for (const mcp::Revision& row : mcp::revisions()) {
    const Json answer = tool_result(row.version, mcp::invalid_arguments("missing field `x`"));
    const std::string message = "failed to deserialize parameters: missing field `x`";
    if (row.argument_errors == mcp::ArgumentErrors::tool_error) {
      EXPECT_EQ(answer, (Json{{"content", Json::array({text(message)})}, {"isError", true}}))
          << row.version;
    } else {
      EXPECT_EQ(answer, (Json{{"error", {{"code", -32602}, {"message", message}}}})) << row.version;
    }
  }
}

}  // namespace
