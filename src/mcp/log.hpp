#pragma once

#include <spdlog/logger.h>

#include <memory>
#include <string_view>

namespace mcp {

// The name under which start-up registers the session layer's logger.
inline constexpr std::string_view logger_name = "mcp";

// The session layer's logger, looked up by name on every call so that whatever start-up
// installs takes effect at once; the process-wide default logger until then.
std::shared_ptr<spdlog::logger> log();

}  // namespace mcp
