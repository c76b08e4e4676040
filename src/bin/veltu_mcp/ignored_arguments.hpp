#pragma once

#include <string>
#include <vector>

namespace veltu_mcp {

// For each argument the server does not use (the program name aside): the argument quoted, and
// the switch it most likely meant when it is a near miss such as --readonly or --db=PATH, as in
// `"--readonly": did you mean "--read-only"?`. The arguments stay ignored; the server logs these
// and the setup check shows them.
std::vector<std::string> ignored_argument_warnings(const std::vector<std::string>& args);

}  // namespace veltu_mcp
