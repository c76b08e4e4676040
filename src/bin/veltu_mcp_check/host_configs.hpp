#pragma once

#include <map>
#include <string>
#include <vector>

namespace veltu_mcp_check {

// How a host should start the server: an absolute command, its arguments and environment.
struct ServerLaunch {
  std::string command;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
};

// The entry under "mcpServers" in a desktop chat host's configuration file.
std::string desktop_host_config(const ServerLaunch& launch);
// The entry under "servers" in VS Code's .vscode/mcp.json.
std::string vscode_config(const ServerLaunch& launch);
// The "mcp add" command of a command-line agent; AGENT stands for the agent's own command.
std::string agent_command(const ServerLaunch& launch);

// The word quoted for a POSIX shell when it needs it.
std::string shell_word(const std::string& word);

}  // namespace veltu_mcp_check
