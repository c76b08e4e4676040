/*
 * Renders one ServerLaunch in three host formats. Two are JSON, for a desktop chat host and for VS
 * Code, both indented by two spaces. The third is a shell command line for a command-line agent.
 * The two JSON formats share one stdio entry of command, args and env, and VS Code's also gets
 * "type": "stdio".
 */
#include "bin/veltu_mcp_check/host_configs.hpp"

#include <nlohmann/json.hpp>

namespace veltu_mcp_check {
namespace {

using Json = nlohmann::json;

// The server's name in every configuration.
constexpr const char* server_name = "veltu";

Json stdio_entry(const ServerLaunch& launch) {
  return Json{{"command", launch.command}, {"args", launch.args}, {"env", launch.env}};
}

}  // namespace

std::string desktop_host_config(const ServerLaunch& launch) {
  return Json{{"mcpServers", {{server_name, stdio_entry(launch)}}}}.dump(2);
}

std::string vscode_config(const ServerLaunch& launch) {
  Json entry = stdio_entry(launch);
  entry["type"] = "stdio";
  return Json{{"servers", {{server_name, std::move(entry)}}}}.dump(2);
}

std::string agent_command(const ServerLaunch& launch) {
  std::string command = std::string("AGENT mcp add ") + server_name;
  for (const auto& [name, value] : launch.env) {
    // Each variable becomes one --env NAME=value word, quoted as a whole and emitted in the map's
    // sorted key order.
    command.append(" --env ").append(shell_word(std::string(name).append("=").append(value)));
  }
  command.append(" -- ").append(shell_word(launch.command));
  for (const std::string& arg : launch.args) {
    command.append(" ").append(shell_word(arg));
  }
  return command;
}

std::string shell_word(const std::string& word) {
  // Example: "a b" is not plain and becomes 'a b'. In "it's" the quote becomes '\'' (close,
  // escaped quote, reopen), giving 'it'\''s'. An empty word gives ''.
  const bool plain = !word.empty() && word.find_first_not_of(
                                          "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                                          "0123456789-_./=:@%+,") == std::string::npos;
  if (plain) {
    return word;
  }
  std::string quoted = "'";
  for (char c : word) {
    quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
  }
  return quoted + "'";
}

}  // namespace veltu_mcp_check
