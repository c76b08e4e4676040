/*
 * Chooses the database path by a fixed order of rules, and supplies the real lookups behind it:
 * getenv for variables and getpwuid_r for the home directory. choose_db_path takes those lookups
 * as functions, so callers can pass others, and resolve_db_path keeps only the path.
 * lexical_parent works on the text alone.
 */
#include "bin/veltu_mcp/db_path.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

#include "bin/veltu_mcp/command_line.hpp"
#include "json_text/utf8.hpp"
#include "mcp_bridge/join_path.hpp"

namespace veltu_mcp {
namespace {

using mcp_bridge::join_path;

constexpr std::string_view support_directory = "Library/Application Support";
constexpr std::string_view app_directory = "Veltu-Kesh";
constexpr std::string_view db_file_name = "veltu.sqlite";

// Removes every trailing slash: "a//" becomes "a" and "///" becomes empty.
std::string_view without_trailing_slashes(std::string_view path) {
  while (path.ends_with('/')) {
    path.remove_suffix(1);
  }
  return path;
}

}  // namespace

// "a/b/" trims to "a/b" with its slash at 1, giving "a"; "/a" leaves an empty parent, which
// becomes "/"; "x" gives ""; "//" trims to nothing and gives nullopt.
std::optional<std::string> lexical_parent(std::string_view path) {
  const std::string_view trimmed = without_trailing_slashes(path);
  if (trimmed.empty()) {
    return std::nullopt;
  }
  const auto slash = trimmed.rfind('/');
  if (slash == std::string_view::npos) {
    return std::string();
  }
  const std::string_view parent = without_trailing_slashes(trimmed.substr(0, slash));
  return parent.empty() ? std::string("/") : std::string(parent);
}

DbPathChoice choose_db_path(const std::vector<std::string>& args, const EnvironmentLookup& env,
                            const HomeLookup& user_home) {
  if (auto argument = db_argument(args)) {
    return {*argument, DbPathRule::db_argument};
  }
  // A host fills a settings field in as text, a blank one as "": that means no choice made.
  if (auto setting = env("VELTU_DB_SETTING");
      setting && !setting->empty() && json_text::is_valid_utf8(*setting)) {
    return {*setting, DbPathRule::setting};
  }
  // Unlike the setting, this value is not tested for emptiness.
  if (auto configured = env("VELTU_DB_PATH"); configured && json_text::is_valid_utf8(*configured)) {
    return {*configured, DbPathRule::environment};
  }
  const auto under = [](const std::string& home) {
    // The home directory joined with the support directory, the app directory and the file name,
    // in that order.
    return join_path(join_path(join_path(home, support_directory), app_directory), db_file_name);
  };
  if (auto home = env("HOME"); home && !home->empty()) {
    return {under(*home), DbPathRule::home_variable};
  }
  if (auto home = user_home()) {
    return {under(*home), DbPathRule::user_database};
  }
  return {join_path(".", db_file_name), DbPathRule::working_directory};
}

std::string resolve_db_path(const std::vector<std::string>& args, const EnvironmentLookup& env,
                            const HomeLookup& user_home) {
  return choose_db_path(args, env, user_home).path;
}

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? std::optional<std::string>(value) : std::nullopt;
}

std::optional<std::string> home_from_user_database() {
  // sysconf gives -1 when it has no suggestion, and passwd_buffer_size then falls back to 512
  // bytes.
  std::string buffer(passwd_buffer_size(::sysconf(_SC_GETPW_R_SIZE_MAX)), '\0');
  passwd entry{};
  passwd* found = nullptr;
  // A lookup error, no entry or an empty home directory all give nullopt.
  if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 ||
      found == nullptr || found->pw_dir == nullptr || *found->pw_dir == '\0') {
    return std::nullopt;
  }
  return std::string(found->pw_dir);
}

std::size_t passwd_buffer_size(long suggested) {
  return suggested > 0 ? static_cast<std::size_t>(suggested) : 512;
}

}  // namespace veltu_mcp
