/*
 * Builds the texts for --version and --help and decides which one a command line asks for.
 * program_info_request walks the arguments in order and returns the text of the first of the two
 * switches it meets. It skips the one argument right after the first --db, so a database path
 * spelt like a switch stays a path. version_text appends every revision that
 * mcp::supported_protocol_versions lists.
 */
#include "bin/veltu_mcp/program_info.hpp"

#include <algorithm>
#include <iterator>

#include "mcp/revision.hpp"
#include "veltu_mcp_version.hpp"

namespace veltu_mcp {

std::optional<std::string> program_info_request(const std::vector<std::string>& args) {
  // The path after the first --db is a path, whatever it looks like.
  const auto db = std::find(args.begin(), args.end(), "--db");
  // Example: {"--db", "--help"} makes db_value point at "--help", so nothing is printed.
  // {"--help", "--db", "x"} returns the help text. Only the first --db protects its value: in
  // {"--db", "a", "--db", "--version"} the version text comes back.
  const auto db_value = db == args.end() ? args.end() : std::next(db);
  for (auto arg = args.begin(); arg != args.end(); ++arg) {
    // The first match decides, so {"--help", "--version"} gives the help text.
    if (arg != db_value && (*arg == "--version" || *arg == "--help")) {
      return *arg == "--version" ? version_text() : help_text();
    }
  }
  return std::nullopt;
}

std::string version_text() {
  std::string text = std::string("veltu-mcp ") + version + "\nMCP revisions:";
  // The revisions go on the same line as the label, each after a single space.
  for (const std::string_view revision : mcp::supported_protocol_versions()) {
    text.append(" ").append(revision);
  }
  return text + "\n";
}

std::string help_text() {
  return std::string("veltu-mcp ") + version +
         ": the MCP server for the meetings of the Veltu desktop app.\n"
         "An assistant's host starts it and speaks MCP with it on standard input and output.\n"
         "\n"
         "Usage: veltu-mcp [--db PATH] [--read-only]\n"
         "\n"
         "  --db PATH      the app's database path (only this two-argument form)\n"
         "  --read-only    library mode: seven read tools, nothing that changes meetings\n"
         "  --version      print the version and the MCP revisions, then exit\n"
         "  --help         print this text, then exit\n"
         "Other arguments are ignored, each with a warning in the log.\n"
         "\n"
         "Environment:\n"
         "  VELTU_READ_ONLY   \"true\" or \"1\": as --read-only; \"false\", \"0\" or empty: as "
         "the\n"
         "                    arguments say; anything else stops the server\n"
         "  VELTU_DB_SETTING  the database path from a host's settings; empty means not set\n"
         "  VELTU_DB_PATH     the database path, even when empty\n"
         "  NO_COLOR          a non-empty value turns off colour in the log\n"
         "\n"
         "Where the app is looked for: the first of --db, VELTU_DB_SETTING, VELTU_DB_PATH and\n"
         "$HOME/Library/Application Support/Veltu-Kesh/veltu.sqlite; the app's socket\n"
         "mcp-bridge.sock is in that path's folder.\n"
         "\n"
         "veltu-mcp-check, installed beside it, tells whether the app answers and prints host\n"
         "configurations to paste. See also veltu-mcp(1).\n";
}

}  // namespace veltu_mcp
