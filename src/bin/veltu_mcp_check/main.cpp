// veltu-mcp-check: tells a user why the assistant cannot reach the app. It takes the server's
// own arguments and environment, shows where the server would look for the app, asks the app
// once, and prints configurations to paste into a host.
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <iostream>

#include "bin/veltu_mcp/command_line.hpp"
#include "bin/veltu_mcp/db_path.hpp"
#include "bin/veltu_mcp/own_executable.hpp"
#include "bin/veltu_mcp_check/app_probe.hpp"
#include "bin/veltu_mcp_check/host_configs.hpp"
#include "bin/veltu_mcp_check/setup_facts.hpp"
#include "mcp_bridge/client.hpp"
#include "veltu_mcp_version.hpp"

namespace {

namespace fs = std::filesystem;
using namespace veltu_mcp_check;

// Three seconds; describe_failure prints this back in whole seconds.
constexpr std::chrono::milliseconds probe_limit{3000};

std::string working_directory() {
  std::error_code error;
  const fs::path cwd = fs::current_path(error);
  // When the current folder cannot be read, relative paths are made absolute against /.
  return error ? "/" : cwd.string();
}

// The server a host should start: the veltu-mcp installed beside this program.
std::string server_path(const char* argv0) {
  const auto own = veltu_mcp::own_executable(argv0);
  // Without a known path of its own, the suggestion falls back to /usr/local/bin/veltu-mcp.
  return own ? (own->parent_path() / "veltu-mcp").string() : "/usr/local/bin/veltu-mcp";
}

ServerLaunch launch_for(const SetupFacts& facts, const std::string& server,
                        const std::optional<std::string>& home) {
  // Every suggested launch sets NO_COLOR to 1, so the server's log carries no colour.
  ServerLaunch launch{server, {}, {{"NO_COLOR", "1"}}};
  // The path goes into the launch the same way the server took it: as a --db pair, as
  // VELTU_DB_SETTING or as VELTU_DB_PATH. For the default rules none of the three branches runs,
  // so the host's server works out the default itself.
  const std::string db = absolute_for_host(facts.db.path, home, working_directory());
  if (facts.db.rule == veltu_mcp::DbPathRule::db_argument) {
    launch.args = {"--db", db};
  } else if (facts.db.rule == veltu_mcp::DbPathRule::setting) {
    launch.env["VELTU_DB_SETTING"] = db;
  } else if (facts.db.rule == veltu_mcp::DbPathRule::environment) {
    launch.env["VELTU_DB_PATH"] = db;
  }
  // --read-only goes after any --db pair.
  if (facts.library_mode) {
    launch.args.push_back("--read-only");
  }
  return launch;
}

void print_configurations(const ServerLaunch& launch, bool library_mode) {
  std::cout << "\nA desktop chat host: merge this into the JSON file that holds its "
               "\"mcpServers\" object (its settings show where that file is):\n";
  std::cout << desktop_host_config(launch) << "\n";
  std::cout << "\nVS Code: .vscode/mcp.json in your project, or your user mcp.json:\n";
  std::cout << vscode_config(launch) << "\n";
  std::cout << "\nA command-line agent (put its own command in place of AGENT):\n";
  std::cout << agent_command(launch) << "\n";
  if (!library_mode) {
    std::cout << "\nAdd \"--read-only\" to the arguments for the read-only library mode: seven "
                 "read tools, nothing that changes or deletes (several write tools cannot be "
                 "undone).\n";
  }
  std::cout << "Restart the host after changing its configuration.\n";
}

}  // namespace

int main(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  const std::vector<std::string> args = veltu_mcp::command_line(argc, argv);
  const auto& env = veltu_mcp::environment_variable;
  const auto& user_home = veltu_mcp::home_from_user_database;
  const SetupFacts facts = inspect_setup(args, env, user_home);
  // argv[0] is absent when argc is 0; own_executable then relies on the system alone.
  const std::string server = server_path(argc > 0 ? argv[0] : nullptr);

  std::cout << "veltu-mcp-check " << veltu_mcp::version << "\n\n";
  // Only the suggested path is checked, not PATH.
  std::cout << "Server:         " << server
            << (fs::exists(server) ? "" : "  (not found: install veltu-mcp beside this program)")
            << "\n";
  std::cout << "Mode:           "
            << (facts.startup_failure ? "none: the server would stop at once"
                : facts.library_mode  ? "read-only library mode (--read-only or VELTU_READ_ONLY)"
                                      : "read and write")
            << "\n";
  std::cout << "Database path:  " << facts.db.path << "\n";
  std::cout << "  chosen by:    " << describe_rule(facts.db.rule, env, user_home) << "\n";

  bool answered = false;
  // The app is asked only when the database path has a folder; otherwise there is no socket to
  // try.
  if (facts.socket_path) {
    // lexical_parent has a value here, since inspect_setup sets socket_path only when it does.
    const ProbeResult probe =
        probe_app(*veltu_mcp::lexical_parent(facts.db.path), facts.library_mode, probe_limit);
    answered = probe.answered;
    std::cout << "Socket:         " << *facts.socket_path << "\n";
    std::cout << "  exists:       " << (probe.socket_exists ? "yes" : "no") << "\n";
    std::cout << "  app answers:  " << probe.detail << "\n";
  } else {
    std::cout << "Socket:         none (the database path has no folder)\n";
  }

  // A startup failure ends with status 1 after the facts are shown and before any configuration,
  // since such a launch would stop at once.
  if (facts.startup_failure) {
    std::cout << "\nThe server would stop at once with: Error: " << *facts.startup_failure << "\n";
    return 1;
  }
  if (!facts.warnings.empty()) {
    std::cout << "\nWarnings:\n";
    for (const std::string& warning : facts.warnings) {
      std::cout << "  - " << warning << "\n";
    }
  }
  print_configurations(launch_for(facts, server, home_directory(env, user_home)),
                       facts.library_mode);
  // Otherwise the status follows the probe: 0 only when the app answered, and 1 also when there
  // was no socket path to ask.
  return answered ? 0 : 1;
}
