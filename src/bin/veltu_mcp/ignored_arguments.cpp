/*
 * Builds the warnings for arguments the server ignores. Each one is quoted, and it is folded into
 * a lower-case, letters-only key to find the known switch it most likely meant. Exact switches and
 * the first --db with its path pass silently; a later --db, or one with no path after it, gets its
 * own warning.
 */
#include "bin/veltu_mcp/ignored_arguments.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>
#include <string_view>

#include "json_text/json_quoted.hpp"

namespace veltu_mcp {
namespace {

constexpr std::array<std::string_view, 4> switches = {"--db", "--read-only", "--version", "--help"};

// Letters only, lower case, without the dashes, underscores and any "=value": "--Read_Only=1"
// and "--read-only" both become "readonly".
std::string folded(std::string_view argument) {
  // Without '=', find returns npos and substr keeps the whole argument.
  argument = argument.substr(0, argument.find('='));
  std::string letters;
  for (const char c : argument) {
    if (c != '-' && c != '_') {
      letters.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
  }
  return letters;
}

std::optional<std::string_view> likely_switch(std::string_view argument) {
  const std::string key = folded(argument);
  // The switch names are folded too, so "--READONLY" and "--read-only" meet as "readonly".
  const auto match = std::find_if(switches.begin(), switches.end(),
                                  [&key](std::string_view name) { return folded(name) == key; });
  return match == switches.end() ? std::nullopt : std::optional(*match);
}

std::string warning_for(const std::string& argument) {
  std::string ignored = json_text::json_quoted(argument);
  const std::optional<std::string_view> meant = likely_switch(argument);
  if (!meant) {
    return ignored;
  }
  // "--db=x" folds to "db", but its path would be ignored, so the hint says where the path goes.
  if (*meant == "--db" && argument.find('=') != std::string::npos) {
    return ignored + ": did you mean \"--db\" with the path as the next argument?";
  }
  return ignored + ": did you mean " + json_text::json_quoted(*meant) + "?";
}

}  // namespace

std::vector<std::string> ignored_argument_warnings(const std::vector<std::string>& args) {
  // The first --db and the path after it are used, even when the program name is the --db.
  const auto first_db = std::find(args.begin(), args.end(), "--db");
  const bool db_has_path = first_db != args.end() && std::next(first_db) != args.end();

  std::vector<std::string> warnings;
  // Skips the program name; an empty list gives no warnings.
  for (auto arg = args.begin() + (args.empty() ? 0 : 1); arg != args.end(); ++arg) {
    if (db_has_path && (arg == first_db || arg == std::next(first_db))) {
      continue;
    }
    if (*arg == "--db") {
      warnings.push_back(arg == first_db ? "\"--db\": no path follows it"
                                         : "\"--db\": only the first \"--db\" counts");
    } else if (std::find(switches.begin(), switches.end(), *arg) == switches.end()) {
      warnings.push_back(warning_for(*arg));
    }
  }
  return warnings;
}

}  // namespace veltu_mcp
