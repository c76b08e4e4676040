#include "bin/veltu_mcp/run_server.hpp"

#include <unistd.h>

#include "bin/veltu_mcp/command_line.hpp"
#include "bin/veltu_mcp/logging.hpp"
#include "bin/veltu_mcp/standard_streams.hpp"
#include "mcp/session.hpp"
#include "mcp_server/mcp_server.hpp"

namespace veltu_mcp {
namespace {

constexpr std::string_view startup_line = "[veltu-mcp] Server started, listening on stdio\n";

int failure_exit(const mcp::SessionFailure& failure) {
  write_to_stderr("Error: " + mcp::render(failure) + "\n");
  return 1;
}

mcp_server::McpServer build_server(const std::vector<std::string>& args,
                                   const EnvironmentLookup& env, const HomeLookup& user_home) {
  // The database path serves only to find the directory of the app's socket.
  std::optional<std::string> bridge_dir = lexical_parent(resolve_db_path(args, env, user_home));
  const mcp_server::Mode mode =
      library_mode_requested(args) ? mcp_server::Mode::library() : mcp_server::Mode::read_write();
  return mcp_server::McpServer(std::move(bridge_dir), mode);
}

}  // namespace

int run_server(asio::io_context& loop, int channel, const std::vector<std::string>& args,
               const EnvironmentLookup& env, const HomeLookup& user_home) {
  const std::optional<std::string> no_color = env("NO_COLOR");
  install_stderr_log(colour_wanted(no_color ? no_color->c_str() : nullptr));

  mcp_server::McpServer server = build_server(args, env, user_home);
  write_to_stderr(startup_line);

  auto ended = mcp::serve_session(server, loop, STDIN_FILENO, channel);
  return ended ? 0 : failure_exit(ended.error());
}

}  // namespace veltu_mcp
