#pragma once

#include <optional>
#include <string>
#include <vector>

namespace veltu_mcp {

// What --version or --help prints on standard output instead of serving a session: the text
// for the first of the two among the arguments, nullopt when neither is there.
std::optional<std::string> program_info_request(const std::vector<std::string>& args);

// The name, the version and the MCP revisions the server speaks.
std::string version_text();

// A short usage: switches, environment, where the app is looked for, the setup check.
std::string help_text();

}  // namespace veltu_mcp
