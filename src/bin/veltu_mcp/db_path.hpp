#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltu_mcp {

// The value of an environment variable; nullopt when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;
// The home directory the user database records for the real user; nullopt when unknown.
using HomeLookup = std::function<std::optional<std::string>()>;

// The path without its last component, trailing "/" ignored, computed without the file
// system. A bare name has the empty path as parent; the empty path and "/" have none.
std::optional<std::string> lexical_parent(std::string_view path);

// Which rule gave the database path; the setup check tells the user.
enum class DbPathRule {
  db_argument,        // the argument after --db
  setting,            // VELTU_DB_SETTING, the field of a host's settings form
  environment,        // VELTU_DB_PATH
  home_variable,      // the default under HOME
  user_database,      // the default under the home directory the user database records
  working_directory,  // ./veltu.sqlite
};

struct DbPathChoice {
  std::string path;
  DbPathRule rule;
};

// The first rule that gives a path: the argument after --db, then VELTU_DB_SETTING when it is
// not empty, then VELTU_DB_PATH when it is UTF-8, then the default under the home directory (HOME
// when not empty, else the user database), then ./veltu.sqlite.
DbPathChoice choose_db_path(const std::vector<std::string>& args, const EnvironmentLookup& env,
                            const HomeLookup& user_home);

std::string resolve_db_path(const std::vector<std::string>& args, const EnvironmentLookup& env,
                            const HomeLookup& user_home);

std::optional<std::string> environment_variable(const char* name);

// getpwuid_r for the real user with one buffer of the suggested size; not retried.
std::optional<std::string> home_from_user_database();

// The buffer size for user database lookups, given sysconf's suggestion (-1 for none).
std::size_t passwd_buffer_size(long suggested);

}  // namespace veltu_mcp
