/*
 * Tests how the database path is chosen at start-up and where the bridge directory sits next to
 * it. Each table row feeds resolve_db_path some arguments, a fake environment and a fake
 * user-database home. It then checks the resolved path, its lexical_parent, whether the arguments
 * ask for library mode, and that the user database is asked at most once. The rows fix the
 * precedence: a --db argument, then VELTU_DB_SETTING, then VELTU_DB_PATH, then a default under
 * HOME, then under the user database's home, then the current directory. Smaller tests cover
 * lexical_parent alone, the passwd buffer size fallback and command_line's copy of argv.
 */
#include "bin/veltu_mcp/db_path.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "bin/veltu_mcp/command_line.hpp"
#include "support/named_case.hpp"

namespace {

using veltu_mcp::lexical_parent;

struct StartupCase : test_support::NamedCase {
  // Argument zero is scanned like the others, so a --db placed there still counts.
  std::vector<std::string> args;  // the program name first
  std::map<std::string, std::string> env;
  // nullopt: the user database has no entry for the user.
  std::optional<std::string> user_home;  // what the user database records
  std::string db_path;
  // The expected lexical_parent of the path; nullopt where the path has no parent.
  std::optional<std::string> bridge_dir;
  // Whether --read-only appears as a switch; a --read-only consumed as the --db value still counts
  // as true here.
  bool library_mode;
};

class DatabasePath : public testing::TestWithParam<StartupCase> {};

TEST_P(DatabasePath, FollowsTheFirstRuleThatApplies) {
  const StartupCase& c = GetParam();
  int user_lookups = 0;
  const std::string db_path = veltu_mcp::resolve_db_path(
      c.args,
      [&c](const char* name) -> std::optional<std::string> {
        auto found = c.env.find(name);
        return found == c.env.end() ? std::nullopt : std::optional<std::string>(found->second);
      },
      [&] {
        ++user_lookups;
        return c.user_home;
      });
  EXPECT_EQ(db_path, c.db_path);
  EXPECT_EQ(lexical_parent(db_path), c.bridge_dir);
  EXPECT_EQ(veltu_mcp::library_mode_requested(c.args), c.library_mode);
  // The user database may be asked at most once. DefaultUnderHome gives it "/nowhere", so a lookup
  // made when HOME is set would show up in the path.
  EXPECT_LE(user_lookups, 1);
}

// The default for HOME /Users/a; the trailing-slash row must produce the same string, so the slash
// is not doubled.
const std::string mac_default = "/Users/a/Library/Application Support/Veltu-Kesh/veltu.sqlite";
const std::string mac_dir = "/Users/a/Library/Application Support/Veltu-Kesh";

// The rows show that an empty --db value and an empty VELTU_DB_PATH are both used as the empty
// path, while an empty VELTU_DB_SETTING counts as unset. Non-UTF-8 environment values are skipped,
// but a non-UTF-8 --db value is kept byte for byte. A --db with no following value, or written
// with '=', is ignored. A HOME that is empty or missing falls to the user database, then to the
// current directory.
INSTANTIATE_TEST_SUITE_P(
    Table, DatabasePath,
    testing::Values(StartupCase{"DefaultUnderHome",
                                {"veltu-mcp"},
                                {{"HOME", "/Users/a"}},
                                "/nowhere",
                                mac_default,
                                mac_dir,
                                false},
                    StartupCase{"HomeWithTrailingSlash",
                                {"veltu-mcp"},
                                {{"HOME", "/Users/a/"}},
                                std::nullopt,
                                mac_default,
                                mac_dir,
                                false},
                    StartupCase{"ArgumentBeatsEnvironment",
                                {"veltu-mcp", "--db", "/tmp/x/veltu.sqlite"},
                                {{"VELTU_DB_PATH", "/data/v.sqlite"}, {"HOME", "/Users/a"}},
                                std::nullopt,
                                "/tmp/x/veltu.sqlite",
                                "/tmp/x",
                                false},
                    StartupCase{"DbAsLastArgument",
                                {"veltu-mcp", "--db"},
                                {{"VELTU_DB_PATH", "/data/v.sqlite"}},
                                std::nullopt,
                                "/data/v.sqlite",
                                "/data",
                                false},
                    StartupCase{"DbValueLooksLikeASwitch",
                                {"veltu-mcp", "--db", "--read-only"},
                                {{"HOME", "/Users/a"}},
                                std::nullopt,
                                "--read-only",
                                "",
                                true},
                    StartupCase{"OnlyTheFirstDbCounts",
                                {"veltu-mcp", "--db", "a/x.sqlite", "--db", "b/y.sqlite"},
                                {},
                                std::nullopt,
                                "a/x.sqlite",
                                "a",
                                false},
                    StartupCase{"ProgramNameIsScannedToo",
                                {"--db", "p/q.sqlite"},
                                {},
                                std::nullopt,
                                "p/q.sqlite",
                                "p",
                                false},
                    StartupCase{"DbWithEqualsIsIgnored",
                                {"veltu-mcp", "--db=/tmp/v.sqlite"},
                                {{"VELTU_DB_PATH", "/data/v.sqlite"}},
                                std::nullopt,
                                "/data/v.sqlite",
                                "/data",
                                false},
                    StartupCase{"DbWithEqualsFallsToTheDefault",
                                {"veltu-mcp", "--db=/tmp/v.sqlite"},
                                {{"HOME", "/Users/a"}},
                                std::nullopt,
                                mac_default,
                                mac_dir,
                                false},
                    StartupCase{"EmptyDbArgument",
                                {"veltu-mcp", "--db", ""},
                                {{"HOME", "/Users/a"}},
                                std::nullopt,
                                "",
                                std::nullopt,
                                false},
                    StartupCase{"EmptyEnvironmentValue",
                                {"veltu-mcp"},
                                {{"VELTU_DB_PATH", ""}, {"HOME", "/h"}},
                                std::nullopt,
                                "",
                                std::nullopt,
                                false},
                    StartupCase{"EnvironmentValueNotUtf8",
                                {"veltu-mcp"},
                                {{"VELTU_DB_PATH", "/data/\xff.sqlite"}, {"HOME", "/Users/a"}},
                                std::nullopt,
                                mac_default,
                                mac_dir,
                                false},
                    StartupCase{"RootHasNoParent",
                                {"veltu-mcp", "--db", "/"},
                                {},
                                std::nullopt,
                                "/",
                                std::nullopt,
                                false},
                    StartupCase{"BareFileName",
                                {"veltu-mcp", "--db", "veltu.sqlite"},
                                {},
                                std::nullopt,
                                "veltu.sqlite",
                                "",
                                false},
                    StartupCase{"EmptyHomeAndNoUserEntry",
                                {"veltu-mcp"},
                                {{"HOME", ""}},
                                std::nullopt,
                                "./veltu.sqlite",
                                ".",
                                false},
                    StartupCase{"NoHomeAndNoUserEntry",
                                {"veltu-mcp", "--read-only"},
                                {},
                                std::nullopt,
                                "./veltu.sqlite",
                                ".",
                                true},
                    StartupCase{"EmptyHomeUsesTheUserDatabase",
                                {"veltu-mcp"},
                                {{"HOME", ""}},
                                "/home/u",
                                "/home/u/Library/Application Support/Veltu-Kesh/veltu.sqlite",
                                "/home/u/Library/Application Support/Veltu-Kesh",
                                false},
                    StartupCase{"SwitchesAreCaseSensitive",
                                {"veltu-mcp", "--DB", "/x/y", "--Read-Only"},
                                {{"HOME", "/Users/a"}},
                                std::nullopt,
                                mac_default,
                                mac_dir,
                                false},
                    StartupCase{"NonUtf8DbArgumentIsTakenVerbatim",
                                {"veltu-mcp", "--db", "/tmp/\xff/v.sqlite"},
                                {},
                                std::nullopt,
                                "/tmp/\xff/v.sqlite",
                                "/tmp/\xff",
                                false},
                    // VELTU_DB_SETTING: a host's settings field, where blank means not set.
                    StartupCase{
                        "SettingBeatsEnvironment",
                        {"veltu-mcp"},
                        {{"VELTU_DB_SETTING", "/s/v.sqlite"}, {"VELTU_DB_PATH", "/data/v.sqlite"}},
                        std::nullopt,
                        "/s/v.sqlite",
                        "/s",
                        false},
                    StartupCase{"ArgumentBeatsSetting",
                                {"veltu-mcp", "--db", "/tmp/x/veltu.sqlite"},
                                {{"VELTU_DB_SETTING", "/s/v.sqlite"}},
                                std::nullopt,
                                "/tmp/x/veltu.sqlite",
                                "/tmp/x",
                                false},
                    StartupCase{"BlankSettingIsTheDefault",
                                {"veltu-mcp"},
                                {{"VELTU_DB_SETTING", ""}, {"HOME", "/Users/a"}},
                                std::nullopt,
                                mac_default,
                                mac_dir,
                                false},
                    StartupCase{"BlankSettingLeavesTheEnvironment",
                                {"veltu-mcp"},
                                {{"VELTU_DB_SETTING", ""}, {"VELTU_DB_PATH", "/data/v.sqlite"}},
                                std::nullopt,
                                "/data/v.sqlite",
                                "/data",
                                false},
                    StartupCase{"NonUtf8SettingIsNotSet",
                                {"veltu-mcp"},
                                {{"VELTU_DB_SETTING", "/s/\xff.sqlite"}, {"HOME", "/Users/a"}},
                                std::nullopt,
                                mac_default,
                                mac_dir,
                                false}),
    test_support::case_name);

// Trailing and repeated slashes are ignored: "/a/b//" gives "/a" and "//a" gives "/". A bare name
// gives "" rather than ".". The empty path, "/" and "///" have no parent and give nullopt.
TEST(LexicalParent, DropsTheLastComponent) {
  struct Case {
    const char* path;
    std::optional<std::string> parent;
  };
  const Case cases[] = {
      {"/a/b/veltu.sqlite", "/a/b"},
      {"/a/b/", "/a"},
      {"/a/b//", "/a"},
      {"/a//b", "/a"},
      {"/a", "/"},
      {"//a", "/"},
      {"a/b", "a"},
      {"veltu.sqlite", ""},
      {"veltu.sqlite/", ""},
      {"./veltu.sqlite", "."},
      {"../x", ".."},
      {"", std::nullopt},
      {"/", std::nullopt},
      {"///", std::nullopt},
  };
  for (const Case& c : cases) {
    // The quoted path in the message makes empty and slash-only cases readable on failure.
    EXPECT_EQ(lexical_parent(c.path), c.parent) << '"' << c.path << '"';
  }
}

// A suggested size of zero or below falls back to 512, and any positive suggestion is used
// unchanged.
TEST(PasswdBufferSize, FallsBackTo512WithoutASuggestion) {
  EXPECT_EQ(veltu_mcp::passwd_buffer_size(-1), 512u);
  EXPECT_EQ(veltu_mcp::passwd_buffer_size(0), 512u);
  EXPECT_EQ(veltu_mcp::passwd_buffer_size(1024), 1024u);
  EXPECT_EQ(veltu_mcp::passwd_buffer_size(16384), 16384u);
}

TEST(CommandLine, KeepsEveryArgumentInOrder) {
  // argv ends with a null pointer, but command_line copies exactly argc entries, keeping empty and
  // non-UTF-8 arguments byte for byte.
  const char* argv[] = {"veltu-mcp", "--db", "", "x\xff", nullptr};
  EXPECT_EQ(veltu_mcp::command_line(4, argv),
            (std::vector<std::string>{"veltu-mcp", "--db", "", "x\xff"}));
  // argc 0 yields an empty vector even though argv still holds entries.
  EXPECT_EQ(veltu_mcp::command_line(0, argv), std::vector<std::string>{});
}

}  // namespace
