#pragma once

#include <filesystem>
#include <optional>

namespace veltu_mcp {

// The absolute path of the running program, links resolved; nullopt when the system cannot
// say. `argv0` is the fallback where the system has no direct answer.
std::optional<std::filesystem::path> own_executable(const char* argv0);

}  // namespace veltu_mcp
