// veltu-sample-app: a stand-in for the desktop app that serves a sample meeting library on the
// bridge socket, so that the server can be tried without the app.
#include <signal.h>

#include <asio/io_context.hpp>
#include <asio/signal_set.hpp>
#include <asio/use_awaitable.hpp>
#include <asio/write.hpp>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "bin/veltu_mcp/own_executable.hpp"
#include "bin/veltu_sample_app/library_file.hpp"
#include "bin/veltu_sample_app/one_line_server.hpp"
#include "bin/veltu_sample_app/sample_app.hpp"
#include "mcp_bridge/client.hpp"

namespace {

namespace fs = std::filesystem;

// 16 MiB, the same limit the overlong-request reply below names.
constexpr std::size_t max_request_bytes = std::size_t{16} * 1024 * 1024;
constexpr const char* library_file_name = "sample_library.json";

constexpr const char* usage =
    "usage: veltu-sample-app DIRECTORY [--library FILE] [--quiet]\n"
    "\n"
    "Serves a sample meeting library on DIRECTORY/mcp-bridge.sock, as the desktop app would,\n"
    "until interrupted. Point veltu-mcp at it with --db DIRECTORY/veltu.sqlite.\n"
    "  --library FILE  the library to serve (default: the installed sample library)\n"
    "  --quiet         do not print a line for each request\n";

struct Options {
  std::string directory;
  std::optional<std::string> library;
  bool quiet = false;
};

// Accepts exactly one positional DIRECTORY. Any unknown dash option, a second positional, or no
// positional at all gives nullopt, and run then prints the usage.
std::optional<Options> parse_options(const std::vector<std::string>& args) {
  Options options;
  for (std::size_t i = 1; i < args.size(); ++i) {
    // A trailing "--library" with no value falls through to the dash check below and is rejected.
    if (args[i] == "--library" && i + 1 < args.size()) {
      options.library = args[++i];
    } else if (args[i] == "--quiet") {
      options.quiet = true;
    } else if (args[i].starts_with("-") || !options.directory.empty()) {
      return std::nullopt;
    } else {
      options.directory = args[i];
    }
  }
  if (options.directory.empty()) {
    return std::nullopt;
  }
  return options;
}

// Installed: <prefix>/share/veltu-mcp/; in a build tree: beside the executable.
std::string default_library(const char* argv0) {
  // The installed share directory is tried first, then the executable's own directory; if the
  // executable cannot be located, the bare file name is used relative to the working directory.
  if (auto exe = veltu_mcp::own_executable(argv0)) {
    const fs::path installed =
        exe->parent_path().parent_path() / "share/veltu-mcp" / library_file_name;
    if (fs::exists(installed)) {
      return installed.string();
    }
    return (exe->parent_path() / library_file_name).string();
  }
  return library_file_name;
}

// A socket file left by an earlier run is removed; one that answers belongs to a running app.
bool claim_socket_path(const std::string& path) {
  std::error_code error;
  // symlink_status counts a dangling symlink as existing, so such a link is also probed and then
  // removed.
  if (!fs::exists(fs::symlink_status(path, error))) {
    return true;
  }
  asio::io_context io;
  asio::local::stream_protocol::socket probe(io);
  asio::error_code connect_error;
  // A successful connect means another process is listening, and its socket is left alone.
  probe.connect(asio::local::stream_protocol::endpoint(path), connect_error);
  if (!connect_error) {
    return false;
  }
  fs::remove(path, error);
  return true;
}

std::string request_label(std::string_view line) {
  // Parsing with exceptions turned off yields a discarded value on bad input, which is not an
  // object and so gets the "(unreadable request)" label.
  const auto request = nlohmann::json::parse(line, nullptr, false);
  if (!request.is_object() || !request.contains("kind") || !request["kind"].is_string()) {
    return "(unreadable request)";
  }
  std::string label = request["kind"].get<std::string>();
  // Any of these string fields that are present are appended in this order; for example
  // {"kind":"k","uri":"u"} gives "k u".
  for (const char* detail : {"name", "uri", "filePath"}) {
    if (request.contains(detail) && request[detail].is_string()) {
      label.append(" ").append(request[detail].get_ref<const std::string&>());
    }
  }
  return label;
}

int serve(const Options& options, sample_app::Library library) {
  const std::string socket_path = mcp_bridge::socket_path_in(options.directory);
  std::error_code error;
  fs::create_directories(options.directory, error);
  if (error) {
    std::cerr << "veltu-sample-app: cannot create " << options.directory << ": " << error.message()
              << "\n";
    return 1;
  }
  if (!claim_socket_path(socket_path)) {
    std::cerr << "veltu-sample-app: something already answers on " << socket_path
              << "; stop it first.\n";
    return 1;
  }

  const std::size_t meeting_count = library.meetings.size();
  sample_app::SampleApp app(std::move(library));
  // The concurrency hint of 1 matches running everything on the single thread that calls io.run().
  asio::io_context io(1);
  auto converse = [&app, quiet = options.quiet](
                      one_line_server::Connection& connection,
                      std::optional<std::string> line) -> asio::awaitable<void> {
    // An overlong line never reaches the app; it gets a fixed failure reply instead.
    std::string reply =
        line ? app.answer(*line)
             : R"({"kind":"failed","message":"The request line is longer than 16 MiB."})";
    if (!quiet) {
      std::cout << "[sample-app] " << (line ? request_label(*line) : "(overlong request)")
                << std::endl;
    }
    // The line feed ends the reply, matching the one-line framing of the request.
    reply += '\n';
    co_await asio::async_write(connection.socket, asio::buffer(reply), asio::use_awaitable);
  };

  // Held in an optional because the constructor throws when the path cannot be bound, and that
  // must be reported rather than left to escape.
  std::optional<one_line_server::OneLineServer> server;
  try {
    server.emplace(io, socket_path, converse, max_request_bytes);
  } catch (const std::exception& failure) {
    std::cerr << "veltu-sample-app: cannot listen on " << socket_path << ": " << failure.what()
              << "\n";
    return 1;
  }
  asio::signal_set signals(io, SIGINT, SIGTERM);
  // On SIGINT or SIGTERM the server closes its acceptor and connections, which lets the pending
  // work drain so that io.run() returns.
  signals.async_wait([&](const asio::error_code&, int) { server->stop(); });

  const std::string db_path = (fs::absolute(options.directory) / "veltu.sqlite").string();
  std::cout << "Sample app serving " << meeting_count << " meetings on " << socket_path << "\n"
            << "Point veltu-mcp at it with: --db " << db_path << "\n"
            << "Stop it with Ctrl-C." << std::endl;
  io.run();
  // The socket file is removed after the server stops, so the next run does not have to probe a
  // leftover file.
  fs::remove(socket_path, error);
  if (!options.quiet) {
    std::cout << "[sample-app] stopped" << std::endl;
  }
  return 0;
}

int run(int argc, char** argv) {
  ::signal(SIGPIPE, SIG_IGN);
  // args[0] is the program name, which parse_options skips.
  const std::vector<std::string> args(argv, argv + argc);
  const auto options = parse_options(args);
  if (!options) {
    std::cerr << usage;
    // Exit code 2 marks a usage error, as distinct from 1 for a failure at run time.
    return 2;
  }
  const std::string library_path = options->library.value_or(default_library(argv[0]));
  auto library = sample_app::load_library(
      library_path,
      std::chrono::time_point_cast<std::chrono::milliseconds>(sample_app::Clock::now()));
  if (!library) {
    std::cerr << "veltu-sample-app: " << library.error() << "\n";
    return 1;
  }
  return serve(*options, std::move(*library));
}

}  // namespace

// A failure nothing above foresaw ends the app with its message rather than an abort.
int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::exception& failure) {
    std::cerr << "veltu-sample-app: " << failure.what() << "\n";
    return 1;
  }
}
