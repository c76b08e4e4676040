#include <asio/io_context.hpp>
#include <cstdio>
#include <exception>
#include <optional>

#include "bin/veltu_mcp/command_line.hpp"
#include "bin/veltu_mcp/db_path.hpp"
#include "bin/veltu_mcp/descriptor_limit.hpp"
#include "bin/veltu_mcp/program_info.hpp"
#include "bin/veltu_mcp/run_server.hpp"
#include "bin/veltu_mcp/standard_streams.hpp"

int main(int argc, char** argv) {
  using namespace veltu_mcp;
  reopen_closed_standard_streams();
  // --version and --help answer a person at a terminal: no log, no session.
  if (const auto info = program_info_request(command_line(argc, argv))) {
    std::fwrite(info->data(), 1, info->size(), stdout);
    return std::fflush(stdout) == 0 ? 0 : 1;
  }
  const int channel = take_private_stdout();
  ignore_broken_pipe();
  raise_descriptor_limit();

  std::optional<asio::io_context> loop;
  try {
    // One thread runs the loop and does all its I/O; the helper threads for files and
    // terminals only post to it, so the loop's queue keeps its lock and the I/O needs none.
    loop.emplace(ASIO_CONCURRENCY_HINT_UNSAFE_IO);
  } catch (const std::exception&) {
    write_to_stderr("Failed building the Runtime\n");
    return 1;
  }

  try {
    return run_server(*loop, channel, command_line(argc, argv), environment_variable,
                      home_from_user_database);
  } catch (const std::exception& error) {
    write_to_stderr(std::string("Error: ") + error.what() + "\n");
    return 1;
  }
}
