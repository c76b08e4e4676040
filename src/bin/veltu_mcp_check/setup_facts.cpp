/*
 * Works out, without starting anything, what the server would make of the given arguments and
 * environment. inspect_setup uses the server's own choice of database path and its library-mode
 * decision, and derives the socket path from the path's folder. It collects warnings about ignored
 * arguments and about paths a host would misread. The other helpers name the rule that chose the
 * path, find the home directory and make a path absolute for a host's configuration.
 */
#include "bin/veltu_mcp_check/setup_facts.hpp"

#include "bin/veltu_mcp/ignored_arguments.hpp"
#include "bin/veltu_mcp/library_mode.hpp"
#include "mcp_bridge/client.hpp"
#include "mcp_bridge/join_path.hpp"

namespace veltu_mcp_check {
namespace {

using veltu_mcp::DbPathRule;

// The traps of a path written into a host's configuration by hand.
void warn_about_path(const std::string& source, const std::string& path,
                     std::vector<std::string>& warnings) {
  // This check comes before the relative case: "~/x" does not start with / either, but it gets the
  // more specific warning. An empty path gets neither warning.
  if (path.starts_with("~")) {
    warnings.push_back(source + " \"" + path +
                       "\" starts with ~, which only a shell expands; a host passes it on as it "
                       "stands. Write the full path instead.");
  } else if (!path.empty() && !path.starts_with("/")) {
    warnings.push_back(source + " \"" + path +
                       "\" is relative. Hosts start servers in a folder you do not choose (often "
                       "/), where it would be looked for. Write the full path instead.");
  }
}

}  // namespace

SetupFacts inspect_setup(const std::vector<std::string>& args,
                         const veltu_mcp::EnvironmentLookup& env,
                         const veltu_mcp::HomeLookup& user_home) {
  const auto library_mode = veltu_mcp::decide_library_mode(args, env);
  // A failed library-mode decision counts as read and write and keeps its error as the startup
  // failure.
  SetupFacts facts{veltu_mcp::choose_db_path(args, env, user_home),
                   std::nullopt,
                   library_mode.value_or(false),
                   library_mode ? std::nullopt : std::optional(library_mode.error()),
                   {}};
  if (auto dir = veltu_mcp::lexical_parent(facts.db.path)) {
    facts.socket_path = mcp_bridge::socket_path_in(*dir);
  }

  for (const std::string& ignored : veltu_mcp::ignored_argument_warnings(args)) {
    facts.warnings.push_back("The server ignores " + ignored);
  }
  // Only paths a person wrote get the hand-written-path checks. The home defaults get none, and
  // the working-directory default gets its own warning.
  if (facts.db.rule == DbPathRule::db_argument) {
    warn_about_path("The --db value", facts.db.path, facts.warnings);
  } else if (facts.db.rule == DbPathRule::setting) {
    warn_about_path("VELTU_DB_SETTING", facts.db.path, facts.warnings);
  } else if (facts.db.rule == DbPathRule::environment) {
    warn_about_path("VELTU_DB_PATH", facts.db.path, facts.warnings);
  } else if (facts.db.rule == DbPathRule::working_directory) {
    facts.warnings.push_back(
        "No home directory is known, so the app is looked for in the "
        "folder the host starts the server in. Give --db with the full "
        "path.");
  }
  // Without a folder the server has no socket directory, as lexical_parent also decides for the
  // server itself.
  if (!facts.socket_path) {
    facts.warnings.push_back("The database path \"" + facts.db.path +
                             "\" has no folder, so the server runs without a bridge and answers "
                             "\"App bridge unavailable in this build.\"");
  }
  return facts;
}

std::string describe_rule(DbPathRule rule, const veltu_mcp::EnvironmentLookup& env,
                          const veltu_mcp::HomeLookup& user_home) {
  switch (rule) {
    case DbPathRule::db_argument:
      return "the --db argument";
    case DbPathRule::setting:
      return "the VELTU_DB_SETTING environment variable (a host's settings)";
    case DbPathRule::environment:
      return "the VELTU_DB_PATH environment variable";
    case DbPathRule::home_variable:
      return "the default under HOME (" + env("HOME").value_or("") + ")";
    case DbPathRule::user_database:
      return "the default under the home directory of the user database (" +
             user_home().value_or("") + "), since HOME is unset or empty";
    case DbPathRule::working_directory:
      return "the last resort, ./veltu.sqlite, since no home directory is known";
  }
  // This line is reached only for a value outside the enumerators.
  return "";
}

std::optional<std::string> home_directory(const veltu_mcp::EnvironmentLookup& env,
                                          const veltu_mcp::HomeLookup& user_home) {
  // An empty HOME counts as unset, so the user database decides.
  if (auto home = env("HOME"); home && !home->empty()) {
    return home;
  }
  return user_home();
}

std::string absolute_for_host(const std::string& path, const std::optional<std::string>& home,
                              const std::string& working_directory) {
  // Only "~" and "~/..." are expanded, and only with a home known. "~bob/x", or "~/x" without a
  // home, falls through and is treated as relative. Example: home /Users/a with "~/v.sqlite" joins
  // /Users/a and v.sqlite; "~" alone joins the home with "".
  if (home && (path == "~" || path.starts_with("~/"))) {
    return mcp_bridge::join_path(*home, path.size() > 2 ? path.substr(2) : "");
  }
  // An empty path stays empty rather than becoming the working directory.
  if (path.empty() || path.starts_with("/")) {
    return path;
  }
  // Example: "data/v.sqlite" with working directory /tmp is joined onto /tmp.
  return mcp_bridge::join_path(working_directory, path);
}

}  // namespace veltu_mcp_check
