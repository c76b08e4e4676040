/*
 * Reads VELTU_READ_ONLY first. Unset, empty, "false" or "0" defer to the command line, "true" or
 * "1" force read-only, and any other value is an error that quotes it.
 */
#include "bin/veltu_mcp/library_mode.hpp"

#include "bin/veltu_mcp/command_line.hpp"
#include "json_text/json_quoted.hpp"

namespace veltu_mcp {

tl::expected<bool, std::string> decide_library_mode(const std::vector<std::string>& args,
                                                    const EnvironmentLookup& env) {
  const std::optional<std::string> value = env("VELTU_READ_ONLY");
  if (!value || value->empty() || *value == "false" || *value == "0") {
    return library_mode_requested(args);
  }
  // Matching is exact, so "TRUE" or " 1" ends in the error.
  if (*value == "true" || *value == "1") {
    return true;
  }
  return tl::unexpected("VELTU_READ_ONLY is " + json_text::json_quoted(*value) +
                        ": write \"true\" or \"1\" for the read-only library mode, or \"false\", "
                        "\"0\" or nothing for the mode the command line chooses");
}

}  // namespace veltu_mcp
