// What the command line and the environment ask of the program beyond the database path:
// --version and --help, warnings for ignored arguments, and library mode with its twin
// VELTU_READ_ONLY; first as functions, then as the built program shows them.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bin/veltu_mcp/ignored_arguments.hpp"
#include "bin/veltu_mcp/library_mode.hpp"
#include "bin/veltu_mcp/program_info.hpp"
#include "support/named_case.hpp"
#include "support/veltu_process.hpp"

namespace {

using test_support::VeltuProcess;

// One row: the arguments, the VELTU_READ_ONLY value, and the expected mode or a refusal.
struct ModeCase : test_support::NamedCase {
  std::vector<std::string> args;
  std::optional<std::string> read_only;  // VELTU_READ_ONLY; nullopt: unset
  std::optional<bool> library_mode;      // nullopt: a start-up failure
};

class LibraryMode : public testing::TestWithParam<ModeCase> {};

TEST_P(LibraryMode, FromTheSwitchAndItsEnvironmentTwin) {
  const ModeCase& c = GetParam();
  // The fake environment answers only VELTU_READ_ONLY; every other name reads as unset.
  const auto mode = veltu_mcp::decide_library_mode(c.args, [&c](const char* name) {
    return std::string(name) == "VELTU_READ_ONLY" ? c.read_only : std::nullopt;
  });
  if (c.library_mode) {
    ASSERT_TRUE(mode.has_value()) << mode.error();
    EXPECT_EQ(*mode, *c.library_mode);
  } else {
    // Only rows that set a value expect a refusal, so *c.read_only is present here, and the error
    // must begin by quoting that value.
    ASSERT_FALSE(mode.has_value());
    EXPECT_TRUE(mode.error().starts_with("VELTU_READ_ONLY is \"" + *c.read_only + "\": "))
        << mode.error();
  }
}

const std::vector<std::string> plain = {"veltu-mcp"};
const std::vector<std::string> switched = {"veltu-mcp", "--read-only"};

// Read across the rows: "1" and "true" turn library mode on whatever the arguments say. "0",
// "false" and the empty string leave it to --read-only. Any other spelling is refused, whether it
// differs by case, has a leading space, or is a placeholder that was never replaced.
INSTANTIATE_TEST_SUITE_P(
    Table, LibraryMode,
    testing::Values(ModeCase{"UnsetFollowsArguments", plain, std::nullopt, false},
                    ModeCase{"UnsetWithSwitch", switched, std::nullopt, true},
                    ModeCase{"TrueTurnsItOn", plain, "true", true},
                    ModeCase{"OneTurnsItOn", plain, "1", true},
                    ModeCase{"FalseLeavesTheSwitch", switched, "false", true},
                    ModeCase{"ZeroLeavesNoSwitch", plain, "0", false},
                    ModeCase{"EmptyLeavesTheSwitch", switched, "", true},
                    ModeCase{"EmptyLeavesNoSwitch", plain, "", false},
                    ModeCase{"YesIsRefused", plain, "yes", std::nullopt},
                    ModeCase{"CapitalTrueIsRefused", switched, "True", std::nullopt},
                    ModeCase{"SpaceIsRefused", plain, " 1", std::nullopt},
                    ModeCase{"UnreplacedPlaceholderIsRefused", plain, "${user_config.read_only}",
                             std::nullopt}),
    test_support::case_name);

struct IgnoredCase : test_support::NamedCase {
  std::vector<std::string> args;  // the program name first
  std::vector<std::string> warnings;
};

class IgnoredArguments : public testing::TestWithParam<IgnoredCase> {};

// Each ignored argument yields one quoted warning, in argument order.
TEST_P(IgnoredArguments, AreNamedWithTheLikelySwitch) {
  EXPECT_EQ(veltu_mcp::ignored_argument_warnings(GetParam().args), GetParam().warnings);
}

// A near miss of a known switch gets a hint naming it, and anything else is only quoted. The value
// after --db is consumed even when it looks like a switch or is empty. Argument zero is scanned
// like the rest, and a second --db and its path are both reported.
INSTANTIATE_TEST_SUITE_P(
    Table, IgnoredArguments,
    testing::Values(
        IgnoredCase{"NoneWhenAllAreUsed", {"veltu-mcp", "--db", "/a/v.sqlite", "--read-only"}, {}},
        IgnoredCase{"ReadonlyWithoutDash",
                    {"veltu-mcp", "--readonly"},
                    {R"("--readonly": did you mean "--read-only"?)"}},
        IgnoredCase{"ReadOnlyWithUnderscore",
                    {"veltu-mcp", "--read_only"},
                    {R"("--read_only": did you mean "--read-only"?)"}},
        IgnoredCase{"CapitalDb",
                    {"veltu-mcp", "--DB", "/a/v.sqlite"},
                    {R"("--DB": did you mean "--db"?)", R"("/a/v.sqlite")"}},
        IgnoredCase{"DbWithEquals",
                    {"veltu-mcp", "--db=/a/v.sqlite"},
                    {R"("--db=/a/v.sqlite": did you mean "--db" with the path as )"
                     R"(the next argument?)"}},
        IgnoredCase{"SingleDashVersion",
                    {"veltu-mcp", "-version"},
                    {R"("-version": did you mean "--version"?)"}},
        IgnoredCase{"AnythingElse", {"veltu-mcp", "--verbose", ""}, {R"("--verbose")", R"("")"}},
        IgnoredCase{"DbWithoutPath",
                    {"veltu-mcp", "--read-only", "--db"},
                    {R"("--db": no path follows it)"}},
        IgnoredCase{"SecondDb",
                    {"veltu-mcp", "--db", "a.sqlite", "--db", "b.sqlite"},
                    {R"("--db": only the first "--db" counts)", R"("b.sqlite")"}},
        // The path after --db is used even when it looks like a near miss.
        IgnoredCase{"DbValueIsUsed", {"veltu-mcp", "--db", "--readonly"}, {}},
        IgnoredCase{"ProgramNameIsTheDb", {"--db", "p/q.sqlite"}, {}},
        IgnoredCase{"NotUtf8IsQuotedSafely", {"veltu-mcp", "\xff"}, {"\"\xEF\xBF\xBD\""}}),
    test_support::case_name);

// The first of --version and --help in argument order decides the answer. Matching is
// case-sensitive and -h is not a short form. A value taken by --db is never read as a request, so
// the next real switch answers instead.
TEST(ProgramInfo, TheFirstOfVersionAndHelpAnswers) {
  EXPECT_EQ(veltu_mcp::program_info_request({"veltu-mcp"}), std::nullopt);
  EXPECT_EQ(veltu_mcp::program_info_request({"veltu-mcp", "--read-only", "--version", "--help"}),
            veltu_mcp::version_text());
  EXPECT_EQ(veltu_mcp::program_info_request({"veltu-mcp", "--help", "--version"}),
            veltu_mcp::help_text());
  EXPECT_EQ(veltu_mcp::program_info_request({"veltu-mcp", "--Version", "-h"}), std::nullopt);
  // The path after --db is the database path, whatever it looks like.
  EXPECT_EQ(veltu_mcp::program_info_request({"veltu-mcp", "--db", "--version"}), std::nullopt);
  EXPECT_EQ(veltu_mcp::program_info_request({"veltu-mcp", "--db", "--help", "--version"}),
            veltu_mcp::version_text());
}

// The program itself: a start-up line means a session was served.
constexpr const char* startup_line = "[veltu-mcp] Server started, listening on stdio";

TEST(Program, VersionAndHelpPrintOnStandardOutputAndServeNoSession) {
  for (const char* request : {"--version", "--help"}) {
    // Both requests must exit 0, print on standard output only, and leave standard error empty.
    VeltuProcess veltu({request}, {{"HOME", "/nonexistent"}});
    EXPECT_EQ(veltu.wait_exit(), 0) << request;
    const std::vector<std::string> lines = veltu.remaining_stdout_lines();
    ASSERT_FALSE(lines.empty()) << request;
    EXPECT_TRUE(lines.front().starts_with("veltu-mcp 1.")) << lines.front();
    EXPECT_EQ(veltu.stderr_text(), "") << request;
  }
  // --version prints exactly two lines, and the second lists the supported protocol revisions.
  VeltuProcess veltu({"--version"}, {{"HOME", "/nonexistent"}});
  EXPECT_EQ(veltu.wait_exit(), 0);
  const std::vector<std::string> lines = veltu.remaining_stdout_lines();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[1], "MCP revisions: 2024-11-05 2025-03-26 2025-06-18 2025-11-25 2026-07-28");
}

// A refused VELTU_READ_ONLY value exits with status 1 before any session starts.
TEST(Program, AnUnknownReadOnlyValueStopsBeforeAnySession) {
  VeltuProcess veltu({}, {{"HOME", "/nonexistent"}, {"VELTU_READ_ONLY", "yes"}});
  EXPECT_EQ(veltu.wait_exit(), 1);
  const std::string text = veltu.stderr_text();
  EXPECT_TRUE(text.starts_with("Error: VELTU_READ_ONLY is \"yes\": ")) << text;
  EXPECT_EQ(text.find(startup_line), std::string::npos) << text;
  // Exactly one newline: the error is the only line on standard error, and standard output stays
  // empty.
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 1) << text;
  EXPECT_TRUE(veltu.remaining_stdout_lines().empty());
}

TEST(Program, TheEnvironmentTwinServesTheReadOnlyCatalogue) {
  // "1" must yield the smaller, 7-tool catalogue and "0" the full 16-tool one.
  for (const auto& [value, tools] : std::map<std::string, std::size_t>{{"1", 7}, {"0", 16}}) {
    VeltuProcess veltu({}, {{"HOME", "/nonexistent"}, {"VELTU_READ_ONLY", value}});
    // The handshake comes first; tools/list is only asked after it.
    veltu.handshake();
    EXPECT_EQ(veltu.request("tools/list")["result"]["tools"].size(), tools) << value;
    EXPECT_EQ(veltu.wait_exit(), 0);
  }
}

TEST(Program, AnIgnoredArgumentIsWarnedAboutInTheLog) {
  VeltuProcess veltu({"--readonly"}, {{"HOME", "/nonexistent"}, {"NO_COLOR", "1"}});
  veltu.handshake();
  // Still ignored: the full catalogue.
  EXPECT_EQ(veltu.request("tools/list")["result"]["tools"].size(), 16u);
  EXPECT_EQ(veltu.wait_exit(), 0);
  const std::string text = veltu.stderr_text();
  const auto warning = text.find(R"(ignored argument "--readonly": did you mean "--read-only"?)");
  ASSERT_NE(warning, std::string::npos) << text;
  // The nearest "warning" before the message shows that the line is logged as a warning.
  EXPECT_NE(text.rfind("warning", warning), std::string::npos) << text;
  // The warning is logged before the start-up line, that is, before the session is served.
  EXPECT_LT(warning, text.find(startup_line)) << text;
}

}  // namespace
