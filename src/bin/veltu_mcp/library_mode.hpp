#pragma once

#include <string>
#include <tl/expected.hpp>
#include <vector>

#include "bin/veltu_mcp/db_path.hpp"

namespace veltu_mcp {

// library_mode from --read-only and its environment twin VELTU_READ_ONLY, which a host fills in
// from a settings form: "true" or "1" turn it on; "false", "0" or empty leave the command line's
// choice. Any other value is the text of a start-up failure: serving the write tools to a user
// who asked for read-only would be the worse mistake.
tl::expected<bool, std::string> decide_library_mode(const std::vector<std::string>& args,
                                                    const EnvironmentLookup& env);

}  // namespace veltu_mcp
