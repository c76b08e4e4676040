/*
 * Runs one server session once the event loop exists. It installs the stderr log first, so the
 * ignored-argument warnings land in it, and then decides library mode. It builds the server from
 * the database path's folder and writes the start-up line. Only then does it hand the loop,
 * standard input and the private output channel to mcp::serve_session. Every failure ends on a
 * plain "Error: " line through write_to_stderr with status 1.
 */
#include "bin/veltu_mcp/run_server.hpp"

#include <spdlog/spdlog.h>
#include <unistd.h>

#include "bin/veltu_mcp/ignored_arguments.hpp"
#include "bin/veltu_mcp/library_mode.hpp"
#include "bin/veltu_mcp/logging.hpp"
#include "bin/veltu_mcp/standard_streams.hpp"
#include "mcp/session.hpp"
#include "mcp_server/mcp_server.hpp"

namespace veltu_mcp {
namespace {

constexpr std::string_view startup_line = "[veltu-mcp] Server started, listening on stdio\n";

int failure_exit(const std::string& failure) {
  write_to_stderr("Error: " + failure + "\n");
  return 1;
}

// The bridge directory is the database path's lexical parent, so it is nullopt when the path has
// no folder.
mcp_server::McpServer build_server(const std::vector<std::string>& args,
                                   const EnvironmentLookup& env, const HomeLookup& user_home,
                                   bool library_mode) {
  // The database path serves only to find the directory of the app's socket.
  std::optional<std::string> bridge_dir = lexical_parent(resolve_db_path(args, env, user_home));
  const mcp_server::Mode mode =
      library_mode ? mcp_server::Mode::library() : mcp_server::Mode::read_write();
  return mcp_server::McpServer(std::move(bridge_dir), mode);
}

}  // namespace

int run_server(asio::io_context& loop, int channel, const std::vector<std::string>& args,
               const EnvironmentLookup& env, const HomeLookup& user_home) {
  const std::optional<std::string> no_color = env("NO_COLOR");
  install_stderr_log(colour_wanted(no_color ? no_color->c_str() : nullptr));
  for (const std::string& warning : ignored_argument_warnings(args)) {
    spdlog::warn("ignored argument {}", warning);
  }
  // A refusal from decide_library_mode ends the run here, before the server is built and before
  // the start-up line.
  const tl::expected<bool, std::string> library_mode = decide_library_mode(args, env);
  if (!library_mode) {
    return failure_exit(library_mode.error());
  }

  mcp_server::McpServer server = build_server(args, env, user_home, *library_mode);
  write_to_stderr(startup_line);

  auto ended = mcp::serve_session(server, loop, STDIN_FILENO, channel);
  // A session that ends without error gives status 0. Otherwise the rendered error goes out on an
  // "Error: " line and the status is 1.
  return ended ? 0 : failure_exit(mcp::render(ended.error()));
}

}  // namespace veltu_mcp
