// The setup check: which rule chose the path, the traps it warns about, the configurations it
// prints, and its one exchange with the app.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <asio/io_context.hpp>
#include <asio/local/stream_protocol.hpp>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "bin/veltu_mcp_check/app_probe.hpp"
#include "bin/veltu_mcp_check/host_configs.hpp"
#include "bin/veltu_mcp_check/setup_facts.hpp"
#include "support/named_case.hpp"
#include "support/stand_in_app.hpp"
#include "support/temp_dir.hpp"

namespace {

using namespace std::chrono_literals;
using Json = nlohmann::json;
using veltu_mcp::DbPathRule;
using veltu_mcp_check::inspect_setup;

// One setup scenario: the command-line words, environment and home directory the check sees. It
// also holds the database path, choosing rule, socket path and warning prefixes the check must
// report.
struct SetupCase : test_support::NamedCase {
  std::vector<std::string> args;  // after the program name
  // Variables not listed here read as unset.
  std::map<std::string, std::string> env;
  // What the home lookup returns when asked, kept apart from the HOME variable.
  std::optional<std::string> user_home;
  const char* db_path;
  DbPathRule rule;
  // nullopt where no socket path can be derived, as in the no_folder case.
  std::optional<std::string> socket_path;
  std::vector<std::string> warnings_start;  // the beginning of each warning, in order
};

class SetupFacts : public ::testing::TestWithParam<SetupCase> {};

TEST_P(SetupFacts, FollowTheServersRulesAndNameTheTraps) {
  const SetupCase& c = GetParam();
  // inspect_setup takes the whole argument vector, so the program name goes first and the case's
  // words follow it.
  std::vector<std::string> args = {"veltu-mcp-check"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  // Looks the name up in the case's map, giving nullopt for any name it lacks.
  const auto env = [&](const char* name) -> std::optional<std::string> {
    auto it = c.env.find(name);
    return it == c.env.end() ? std::nullopt : std::optional(it->second);
  };
  // The home lookup is passed as a callable, so a case can supply a user home that differs from
  // HOME.
  const auto facts = inspect_setup(args, env, [&] { return c.user_home; });
  EXPECT_EQ(facts.db.path, c.db_path);
  EXPECT_EQ(facts.db.rule, c.rule);
  EXPECT_EQ(facts.socket_path, c.socket_path);
  // Checked fatally first, so the loop below never indexes past either vector. Only prefixes are
  // compared, which leaves the rest of each message free to change.
  ASSERT_EQ(facts.warnings.size(), c.warnings_start.size());
  for (std::size_t i = 0; i < facts.warnings.size(); ++i) {
    EXPECT_TRUE(facts.warnings[i].starts_with(c.warnings_start[i])) << facts.warnings[i];
  }
}

// Taken together, the cases give the order of choice. --db beats VELTU_DB_PATH, VELTU_DB_SETTING
// beats VELTU_DB_PATH, and VELTU_DB_PATH beats HOME. A non-empty HOME comes before the user home,
// while an empty HOME counts as unset. With none of these, the database falls back to
// ./veltu.sqlite with a warning. The socket is mcp-bridge.sock in the database's folder, bare when
// the path has no folder part, and nullopt for "/". The forms --db=value and a trailing --db are
// ignored with a warning, and ~ or relative paths are kept as given but warned about.
INSTANTIATE_TEST_SUITE_P(
    Cases, SetupFacts,
    ::testing::Values(SetupCase{"default_under_home",
                                {},
                                {{"HOME", "/Users/a"}},
                                std::nullopt,
                                "/Users/a/Library/Application Support/Veltu-Kesh/veltu.sqlite",
                                DbPathRule::home_variable,
                                "/Users/a/Library/Application Support/Veltu-Kesh/mcp-bridge.sock",
                                {}},
                      SetupCase{"user_database",
                                {},
                                {{"HOME", ""}},
                                "/home/b",
                                "/home/b/Library/Application Support/Veltu-Kesh/veltu.sqlite",
                                DbPathRule::user_database,
                                "/home/b/Library/Application Support/Veltu-Kesh/mcp-bridge.sock",
                                {}},
                      SetupCase{"nowhere",
                                {},
                                {},
                                std::nullopt,
                                "./veltu.sqlite",
                                DbPathRule::working_directory,
                                "./mcp-bridge.sock",
                                {"No home directory"}},
                      SetupCase{"argument_wins",
                                {"--db", "/d/v.sqlite"},
                                {{"VELTU_DB_PATH", "/e/v.sqlite"}},
                                std::nullopt,
                                "/d/v.sqlite",
                                DbPathRule::db_argument,
                                "/d/mcp-bridge.sock",
                                {}},
                      SetupCase{"environment",
                                {},
                                {{"VELTU_DB_PATH", "/e/v.sqlite"}, {"HOME", "/h"}},
                                std::nullopt,
                                "/e/v.sqlite",
                                DbPathRule::environment,
                                "/e/mcp-bridge.sock",
                                {}},
                      SetupCase{
                          "host_setting",
                          {},
                          {{"VELTU_DB_SETTING", "/s/v.sqlite"}, {"VELTU_DB_PATH", "/e/v.sqlite"}},
                          std::nullopt,
                          "/s/v.sqlite",
                          DbPathRule::setting,
                          "/s/mcp-bridge.sock",
                          {}},
                      SetupCase{"relative_host_setting",
                                {},
                                {{"VELTU_DB_SETTING", "v.sqlite"}},
                                std::nullopt,
                                "v.sqlite",
                                DbPathRule::setting,
                                "mcp-bridge.sock",
                                {"VELTU_DB_SETTING \"v.sqlite\" is relative"}},
                      SetupCase{"equals_form_ignored",
                                {"--db=/d/v.sqlite"},
                                {{"HOME", "/h"}},
                                std::nullopt,
                                "/h/Library/Application Support/Veltu-Kesh/veltu.sqlite",
                                DbPathRule::home_variable,
                                "/h/Library/Application Support/Veltu-Kesh/mcp-bridge.sock",
                                {"The server ignores \"--db=/d/v.sqlite\": did you mean \"--db\""}},
                      SetupCase{"tilde",
                                {"--db", "~/v/veltu.sqlite"},
                                {},
                                std::nullopt,
                                "~/v/veltu.sqlite",
                                DbPathRule::db_argument,
                                "~/v/mcp-bridge.sock",
                                {"The --db value \"~/v/veltu.sqlite\" starts with ~"}},
                      SetupCase{"relative",
                                {"--db", "v/veltu.sqlite"},
                                {},
                                std::nullopt,
                                "v/veltu.sqlite",
                                DbPathRule::db_argument,
                                "v/mcp-bridge.sock",
                                {"The --db value \"v/veltu.sqlite\" is relative"}},
                      SetupCase{"relative_environment",
                                {},
                                {{"VELTU_DB_PATH", "veltu.sqlite"}},
                                std::nullopt,
                                "veltu.sqlite",
                                DbPathRule::environment,
                                "mcp-bridge.sock",
                                {"VELTU_DB_PATH \"veltu.sqlite\" is relative"}},
                      SetupCase{"db_last",
                                {"--read-only", "--db"},
                                {{"HOME", "/h"}},
                                std::nullopt,
                                "/h/Library/Application Support/Veltu-Kesh/veltu.sqlite",
                                DbPathRule::home_variable,
                                "/h/Library/Application Support/Veltu-Kesh/mcp-bridge.sock",
                                {"The server ignores \"--db\": no path follows it"}},
                      SetupCase{"no_folder",
                                {"--db", "/"},
                                {},
                                std::nullopt,
                                "/",
                                DbPathRule::db_argument,
                                std::nullopt,
                                {"The database path \"/\" has no folder"}}),
    test_support::case_name);

// The check decides the mode as the server does, and names a value that would stop it.
TEST(SetupFacts, KnowTheReadOnlyTwin) {
  // One VELTU_READ_ONLY value, with the mode the check must pick and whether it must report a
  // startup failure.
  struct Case {
    const char* value;
    bool library_mode;
    bool stops;
  };
  // "1" selects library mode and "false" leaves it off. "on" is not accepted: it leaves library
  // mode off and the check records a startup failure.
  for (const Case& c :
       {Case{"1", true, false}, Case{"false", false, false}, Case{"on", false, true}}) {
    // Only VELTU_READ_ONLY is set and the home is fixed at /h, so the variable's value is the only
    // thing that differs between runs.
    const auto facts = inspect_setup(
        {"veltu-mcp-check"},
        [&c](const char* name) {
          return std::string(name) == "VELTU_READ_ONLY" ? std::optional<std::string>(c.value)
                                                        : std::nullopt;
        },
        [] { return std::optional<std::string>("/h"); });
    EXPECT_EQ(facts.library_mode, c.library_mode) << c.value;
    EXPECT_EQ(facts.startup_failure.has_value(), c.stops) << c.value;
  }
}

// --read-only still sets library mode when it directly follows --db, even with no environment and
// no home at all.
TEST(SetupFacts, ReadOnlyCountsWhereverItStands) {
  EXPECT_TRUE(inspect_setup(
                  {"check", "--db", "--read-only"}, [](const char*) { return std::nullopt; },
                  [] { return std::nullopt; })
                  .library_mode);
}

TEST(HostPaths, TildeAndRelativePathsBecomeAbsolute) {
  using veltu_mcp_check::absolute_for_host;
  // A leading ~/ is replaced by the home directory, the second argument.
  EXPECT_EQ(absolute_for_host("~/Library/v.sqlite", "/Users/a", "/w"), "/Users/a/Library/v.sqlite");
  // A relative path is joined to the working directory, the third argument.
  EXPECT_EQ(absolute_for_host("v.sqlite", "/Users/a", "/w"), "/w/v.sqlite");
  EXPECT_EQ(absolute_for_host("/abs/v.sqlite", "/Users/a", "/w"), "/abs/v.sqlite");
  // Only ~ followed by a slash is expanded, so ~other is treated as an ordinary relative path.
  EXPECT_EQ(absolute_for_host("~other/v.sqlite", "/Users/a", "/w"), "/w/~other/v.sqlite");
}

// One launch shared by the config tests: the server binary, arguments that include a path with
// spaces, and one environment variable.
const veltu_mcp_check::ServerLaunch launch{
    "/opt/veltu/bin/veltu-mcp",
    {"--db", "/Users/a/Library/Application Support/Veltu-Kesh/veltu.sqlite", "--read-only"},
    {{"NO_COLOR", "1"}}};

TEST(HostConfigs, EachHostGetsItsOwnForm) {
  // The stdio entry (command, args, env) that both JSON forms embed. Parsing the output compares
  // structure, not spacing or key order.
  const Json stdio = {{"command", launch.command}, {"args", launch.args}, {"env", launch.env}};
  EXPECT_EQ(Json::parse(veltu_mcp_check::desktop_host_config(launch)),
            (Json{{"mcpServers", {{"veltu", stdio}}}}));
  // The vscode_config entry is the same plus "type":"stdio", and it sits under "servers" rather
  // than "mcpServers".
  Json vscode = stdio;
  vscode["type"] = "stdio";
  EXPECT_EQ(Json::parse(veltu_mcp_check::vscode_config(launch)),
            (Json{{"servers", {{"veltu", vscode}}}}));
  // Each env pair becomes --env NAME=value, placed before a -- separator, followed by the command
  // and args as shell words. Only the path with spaces gets quotes.
  EXPECT_EQ(veltu_mcp_check::agent_command(launch),
            "AGENT mcp add veltu --env NO_COLOR=1 -- /opt/veltu/bin/veltu-mcp --db "
            "'/Users/a/Library/Application Support/Veltu-Kesh/veltu.sqlite' --read-only");
}

TEST(HostConfigs, ShellWordsAreQuotedOnlyWhenNeeded) {
  // A word with no special characters stays bare.
  EXPECT_EQ(veltu_mcp_check::shell_word("/usr/bin/x"), "/usr/bin/x");
  // An empty word becomes a pair of quotes, so the shell still sees one argument.
  EXPECT_EQ(veltu_mcp_check::shell_word(""), "''");
  // A single quote ends the quoted run, is written escaped, and a new quoted run begins.
  EXPECT_EQ(veltu_mcp_check::shell_word("it's here"), "'it'\\''s here'");
  // $ is quoted so the shell does not expand the variable.
  EXPECT_EQ(veltu_mcp_check::shell_word("$HOME"), "'$HOME'");
}

// One probe scenario: how StandInApp replies, whether the probe must count that as the app
// answering, and how its detail text must begin.
struct ProbeCase : test_support::NamedCase {
  test_support::Behaviour behaviour;
  bool answered;
  const char* detail_start;
};

class AppProbe : public ::testing::TestWithParam<ProbeCase> {};

// StandInApp replies the same way to every request. The probe runs with its read-only flag off and
// must send one mcpTool request for get-open-meeting, carrying the client name veltu-mcp-check.
TEST_P(AppProbe, TellsWhetherAndHowTheAppAnswered) {
  test_support::StandInApp app;
  app.always(GetParam().behaviour);
  const auto probe = veltu_mcp_check::probe_app(app.dir(), false, test_support::patience);
  EXPECT_TRUE(probe.socket_exists);
  EXPECT_EQ(probe.answered, GetParam().answered);
  EXPECT_TRUE(probe.detail.starts_with(GetParam().detail_start)) << probe.detail;
  // Fatal, so requests()[0] below is read only after a request has arrived.
  ASSERT_TRUE(app.wait_for_requests(1));
  const Json request = Json::parse(app.requests()[0]);
  EXPECT_EQ(request["kind"], "mcpTool");
  EXPECT_EQ(request["name"], "get-open-meeting");
  EXPECT_EQ(request["client"]["name"], "veltu-mcp-check");
}

// A structured reply counts as answered, and its meeting title is quoted in the detail. A failed
// reply still counts as answered and reports its message. A reply that is not the app's JSON, or a
// connection closed at once, counts as not answered.
INSTANTIATE_TEST_SUITE_P(
    Cases, AppProbe,
    ::testing::Values(
        ProbeCase{
            "open_meeting",
            test_support::Behaviour::reply(
                R"({"kind":"structured","value":{"appRunning":true,"meeting":{"title":"Standup"}}})"),
            true, "yes: the app has \"Standup\" open."},
        ProbeCase{"no_meeting",
                  test_support::Behaviour::reply(
                      R"({"kind":"structured","value":{"appRunning":true,"meeting":null}})"),
                  true, "yes: the app is running with no meeting open."},
        ProbeCase{"refused",
                  test_support::Behaviour::reply(R"({"kind":"failed","message":"busy"})"), true,
                  "yes, but it refused the request: busy"},
        ProbeCase{"not_the_app", test_support::Behaviour::reply("HTTP/1.1 400 Bad Request"), false,
                  "no: something answered, but not as the app does ("},
        ProbeCase{"closes_at_once", test_support::Behaviour::close_at_once(), false,
                  "no: something answered, but not as the app does ("}),
    test_support::case_name);

TEST(AppProbe, MissingSocketAndDeadSocketAreTold) {
  // An empty temporary directory holds no socket file.
  test_support::TempDir dir;
  auto probe = veltu_mcp_check::probe_app(dir.path(), false, test_support::patience);
  EXPECT_FALSE(probe.socket_exists);
  EXPECT_FALSE(probe.answered);
  EXPECT_TRUE(probe.detail.starts_with("no: there is no socket.")) << probe.detail;

  {
    // A socket file that nobody listens on, as a crashed app leaves behind.
    asio::io_context io;
    // Binding without listening creates the socket file. Leaving this scope closes the acceptor,
    // but closing does not remove the file, so a later connect to it is refused.
    asio::local::stream_protocol::acceptor bound(io);
    const asio::local::stream_protocol::endpoint endpoint(dir.path() + "/mcp-bridge.sock");
    bound.open(endpoint.protocol());
    bound.bind(endpoint);
  }
  // The same directory now holds a socket file, so the probe finds it but gets no answer.
  probe = veltu_mcp_check::probe_app(dir.path(), false, test_support::patience);
  EXPECT_TRUE(probe.socket_exists);
  EXPECT_FALSE(probe.answered);
  EXPECT_TRUE(probe.detail.starts_with("no: nothing listens on the socket.")) << probe.detail;
}

// With the read-only flag on, the probe sends a readTool request, and a text reply yields only the
// generic detail.
TEST(AppProbe, ReadOnlyAsksAsTheReadOnlyServerDoes) {
  test_support::StandInApp app;
  app.always(
      test_support::Behaviour::reply(R"({"kind":"text","message":"[fenced]","isError":false})"));
  const auto probe = veltu_mcp_check::probe_app(app.dir(), true, test_support::patience);
  EXPECT_EQ(probe.detail, "yes: the app answered.");
  ASSERT_TRUE(app.wait_for_requests(1));
  EXPECT_EQ(Json::parse(app.requests()[0])["kind"], "readTool");
}

// The program: exit status 0 exactly when the app answered.
int check_status(const std::string& db_path) {
  // Runs the built program through the shell with the database path in single quotes and all
  // output discarded, so only the exit status is observed.
  const std::string command = std::string("NO_COLOR=1 ") + VELTU_MCP_CHECK_BINARY + " --db '" +
                              db_path + "' > /dev/null 2>&1";
  // std::system returns a wait status, which is unpacked with WIFEXITED and WEXITSTATUS. A run
  // that did not exit normally gives -1, which matches neither expected status.
  const int status = std::system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SetupCheckProgram, ExitsZeroOnlyWhenTheAppAnswers) {
  test_support::StandInApp app;
  // While StandInApp is listening beside its database path, the check must exit 0.
  EXPECT_EQ(check_status(app.db_path()), 0);
  test_support::TempDir empty;
  // A folder with no socket must give exit status exactly 1, not just any non-zero status.
  EXPECT_EQ(check_status(empty.path() + "/veltu.sqlite"), 1);
}

}  // namespace
