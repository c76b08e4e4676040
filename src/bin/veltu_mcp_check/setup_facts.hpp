#pragma once

#include <optional>
#include <string>
#include <vector>

#include "bin/veltu_mcp/db_path.hpp"

namespace veltu_mcp_check {

// What the server would make of the same arguments and environment, and the traps in them.
struct SetupFacts {
  veltu_mcp::DbPathChoice db;
  std::optional<std::string> socket_path;  // nullopt: the path has no folder, so no bridge
  bool library_mode = false;
  std::optional<std::string> startup_failure;  // why the server would stop at once
  std::vector<std::string> warnings;
};

SetupFacts inspect_setup(const std::vector<std::string>& args,
                         const veltu_mcp::EnvironmentLookup& env,
                         const veltu_mcp::HomeLookup& user_home);

// "the --db argument", "the default under HOME (/Users/a)" and so on.
std::string describe_rule(veltu_mcp::DbPathRule rule, const veltu_mcp::EnvironmentLookup& env,
                          const veltu_mcp::HomeLookup& user_home);

// HOME when not empty, else the user database's entry, as the server decides it.
std::optional<std::string> home_directory(const veltu_mcp::EnvironmentLookup& env,
                                          const veltu_mcp::HomeLookup& user_home);

// The path as a host should be given it: "~/" expanded with the home directory and a relative
// path made absolute against `working_directory`.
std::string absolute_for_host(const std::string& path, const std::optional<std::string>& home,
                              const std::string& working_directory);

}  // namespace veltu_mcp_check
