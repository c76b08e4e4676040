/*
 * Finds the running program's absolute, link-resolved path. It asks the system first: the dyld
 * executable path on Apple platforms, /proc/self/exe elsewhere. It falls back to argv0 only when
 * that holds a slash. Any path that std::filesystem::canonical cannot resolve gives nullopt.
 */
#include "bin/veltu_mcp/own_executable.hpp"

#include <cstdint>
#include <string_view>
#include <system_error>
#include <vector>

#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace veltu_mcp {
namespace {

std::optional<std::filesystem::path> canonical_or_nothing(const std::filesystem::path& path) {
  std::error_code error;
  auto resolved = std::filesystem::canonical(path, error);
  return error ? std::nullopt : std::optional(resolved);
}

std::optional<std::filesystem::path> reported_by_system() {
#if defined(__APPLE__)
  std::uint32_t size = 0;
  // The first call, with a null buffer, only reports the needed size in `size`; the extra byte
  // keeps the buffer terminated.
  _NSGetExecutablePath(nullptr, &size);
  std::vector<char> buffer(size + 1, '\0');
  if (_NSGetExecutablePath(buffer.data(), &size) == 0) {
    return canonical_or_nothing(buffer.data());
  }
  return std::nullopt;
#else
  return canonical_or_nothing("/proc/self/exe");
#endif
}

}  // namespace

std::optional<std::filesystem::path> own_executable(const char* argv0) {
  if (auto path = reported_by_system()) {
    return path;
  }
  // A name without a slash was found through PATH, which this fallback does not search.
  if (argv0 != nullptr && std::string_view(argv0).find('/') != std::string_view::npos) {
    return canonical_or_nothing(argv0);
  }
  return std::nullopt;
}

}  // namespace veltu_mcp
