/*
 * Returns the logger registered under logger_name, or spdlog's default logger when none is
 * registered.
 */
#include "mcp/log.hpp"

#include <spdlog/spdlog.h>

#include <string>

namespace mcp {

std::shared_ptr<spdlog::logger> log() {
  if (auto named = spdlog::get(std::string(logger_name))) {
    return named;
  }
  return spdlog::default_logger();
}

}  // namespace mcp
