/*
 * Sets up logging to stderr, with NO_COLOR deciding colour. Two loggers share one sink: the
 * session's, under its fixed name, and the default.
 */
#include "bin/veltu_mcp/logging.hpp"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <memory>
#include <string>

#include "json_text/utf8.hpp"
#include "mcp/log.hpp"

namespace veltu_mcp {

bool colour_wanted(const char* no_color) {
  // Only a non-empty UTF-8 NO_COLOR turns colour off; invalid UTF-8 counts as unset.
  return no_color == nullptr || *no_color == '\0' || !json_text::is_valid_utf8(no_color);
}

void install_stderr_log(bool colour) {
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>(
      colour ? spdlog::color_mode::always : spdlog::color_mode::never);
  auto make_logger = [&sink](std::string name) {
    auto logger = std::make_shared<spdlog::logger>(std::move(name), sink);
    logger->set_level(spdlog::level::info);
    logger->set_pattern("%Y-%m-%dT%H:%M:%S.%fZ %^%l%$ %n: %v", spdlog::pattern_time_type::utc);
    return logger;
  };
  // The session layer looks its logger up by name; one sink keeps the lines whole.
  spdlog::drop(std::string(mcp::logger_name));
  spdlog::register_logger(make_logger(std::string(mcp::logger_name)));
  spdlog::set_default_logger(make_logger("veltu-mcp"));
}

}  // namespace veltu_mcp
