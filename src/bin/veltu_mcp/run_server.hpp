#pragma once

#include <asio/io_context.hpp>
#include <string>
#include <vector>

#include "bin/veltu_mcp/db_path.hpp"

namespace veltu_mcp {

// Everything after the runtime exists: the log, the database path and bridge directory,
// library mode, tools and prompts, the server, the start-up line and the session, which
// answers on `channel` and runs on `loop`. The server forwards to an app and so mostly waits:
// one event loop on the main thread serves it, with less work per request than a pool.
// Returns the exit status; a failure has been written on an "Error: " line by then.
int run_server(asio::io_context& loop, int channel, const std::vector<std::string>& args,
               const EnvironmentLookup& env, const HomeLookup& user_home);

}  // namespace veltu_mcp
