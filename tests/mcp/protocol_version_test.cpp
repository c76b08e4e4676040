/*
 * Checks negotiate_protocol_version, which answers the client's protocolVersion string when it
 * sorts before the latest supported version and the latest otherwise. Also checks
 * negotiated_initialize_result, which writes that answer into the server's initialize description.
 */
#include "mcp/protocol_version.hpp"

#include <gtest/gtest.h>

#include "support/named_case.hpp"

namespace {

using mcp::Json;

struct VersionCase : test_support::NamedCase {
  const char* params;
  const char* expected;
};

class NegotiateProtocolVersion : public testing::TestWithParam<VersionCase> {};

// The comparison is byte by byte on strings. A shorter prefix sorts first, so PrefixOfLatest and
// Empty come back as sent, while a longer string, or letters, which sort after digits, get the
// latest. A protocolVersion that is not a string, or params that are not an object, fall back to
// the latest.
TEST_P(NegotiateProtocolVersion, AnswersTheOlderOfClientAndLatest) {
  EXPECT_EQ(mcp::negotiate_protocol_version(Json::parse(GetParam().params)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NegotiateProtocolVersion,
    testing::Values(
        VersionCase{"Oldest", R"({"protocolVersion":"2024-11-05"})", "2024-11-05"},
        VersionCase{"Middle", R"({"protocolVersion":"2025-03-26"})", "2025-03-26"},
        VersionCase{"Latest", R"({"protocolVersion":"2025-06-18"})", "2025-06-18"},
        VersionCase{"DayAfterLatest", R"({"protocolVersion":"2025-06-19"})", "2025-06-18"},
        VersionCase{"FarFuture", R"({"protocolVersion":"2099-01-01"})", "2025-06-18"},
        // Not looked up in any list: any earlier string comes back as sent.
        VersionCase{"EarlierUnknown", R"({"protocolVersion":"1999"})", "1999"},
        VersionCase{"PrefixOfLatest", R"({"protocolVersion":"2025-06-1"})", "2025-06-1"},
        VersionCase{"LatestWithSuffix", R"({"protocolVersion":"2025-06-18a"})", "2025-06-18"},
        VersionCase{"Empty", R"({"protocolVersion":""})", ""},
        VersionCase{"Letters", R"({"protocolVersion":"draft"})", "2025-06-18"},
        // Bytes above 0x7f sort after every ASCII byte.
        VersionCase{"NonAscii", R"({"protocolVersion":"\u00e9"})", "2025-06-18"},
        VersionCase{"Number", R"({"protocolVersion":20240101})", "2025-06-18"},
        VersionCase{"Null", R"({"protocolVersion":null})", "2025-06-18"},
        VersionCase{"Absent", R"({})", "2025-06-18"},
        VersionCase{"ParamsNull", R"(null)", "2025-06-18"},
        VersionCase{"ParamsArray", R"(["2024-11-05"])", "2025-06-18"}),
    test_support::case_name);

// The negotiated version overwrites the description's own version, or is added when the
// description has none, and every other member is kept.
TEST(NegotiatedInitializeResult, SetsTheVersionAndKeepsTheRest) {
  const Json description = {{"protocolVersion", "2025-06-18"}, {"serverInfo", {{"name", "s"}}}};
  EXPECT_EQ(mcp::negotiated_initialize_result(description, {{"protocolVersion", "2024-11-05"}}),
            (Json{{"protocolVersion", "2024-11-05"}, {"serverInfo", {{"name", "s"}}}}));
  EXPECT_EQ(mcp::negotiated_initialize_result({{"a", 1}}, Json::object()),
            (Json{{"a", 1}, {"protocolVersion", "2025-06-18"}}));
}

}  // namespace
