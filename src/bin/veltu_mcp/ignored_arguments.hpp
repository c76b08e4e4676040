#pragma once

#include <string>
#include <vector>

namespace veltu_mcp {

// One sentence for each argument the server does not use (the program name aside), naming it,
// with the switch it most likely meant when it is a near miss such as --readonly or --db=PATH.
// The arguments stay ignored; the sentences go to the log.
std::vector<std::string> ignored_argument_warnings(const std::vector<std::string>& args);

}  // namespace veltu_mcp
