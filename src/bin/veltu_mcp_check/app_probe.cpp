/*
 * Makes one get-open-meeting exchange with the app over its bridge socket and turns the outcome
 * into one sentence for the user. probe_app first checks with lstat whether anything sits at the
 * socket path. It then runs the client's call as a coroutine on a private io_context until the
 * call finishes. A reply is described by which alternative of the reply variant it is. A failure
 * is described by its error kind and then its system error code.
 */
#include "bin/veltu_mcp_check/app_probe.hpp"

#include <sys/stat.h>

#include <asio/co_spawn.hpp>
#include <asio/error.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>
#include <cerrno>

#include "mcp_bridge/client.hpp"
#include "mcp_server/mode.hpp"
#include "veltu_mcp_version.hpp"

namespace veltu_mcp_check {
namespace {

using mcp_bridge::BridgeErrorKind;
namespace reply = mcp_bridge::reply;

std::string describe_reply(const mcp_bridge::McpReply& answer) {
  // A "meeting" key whose value is an object with a string title names that title. Any other value
  // of the key, such as null, is read as no meeting open.
  if (const auto* structured = std::get_if<reply::Structured>(&answer)) {
    const mcp_bridge::Json value = structured->value.tree();
    if (value.is_object() && value.contains("meeting")) {
      const auto& meeting = value["meeting"];
      if (meeting.is_object() && meeting.contains("title") && meeting["title"].is_string()) {
        return "yes: the app has \"" + meeting["title"].get<std::string>() + "\" open.";
      }
      return "yes: the app is running with no meeting open.";
    }
    return "yes.";
  }
  if (const auto* text = std::get_if<reply::Text>(&answer)) {
    // A read-only server gets its answers as text, fenced as data; no need to show it.
    return text->is_error ? "yes, with an error: " + text->message : "yes: the app answered.";
  }
  if (const auto* failed = std::get_if<reply::Failed>(&answer)) {
    return "yes, but it refused the request: " + failed->message;
  }
  // Any other alternative of the reply variant lands here.
  return "yes, though with a reply of a kind this request does not expect.";
}

// Asio reports socket errors in a category of its own that compares unequal to std::errc.
bool is_errno(const std::error_code& code, int value) {
  // The number alone is not enough, since the same value in another category can mean something
  // else.
  return code.value() == value && (code.category() == asio::error::get_system_category() ||
                                   code.category() == std::system_category());
}

std::string describe_failure(const mcp_bridge::BridgeError& error,
                             std::chrono::milliseconds limit) {
  switch (error.kind) {
    case BridgeErrorKind::timed_out:
      // The limit is shown in whole seconds, rounded down: 3000 ms gives 3 and 2500 ms gives 2.
      return "no: nothing answered within " + std::to_string(limit.count() / 1000) +
             " seconds. The app may be busy or hung; restart it.";
    case BridgeErrorKind::invalid_data:
      return "no: something answered, but not as the app does (" + error.message + ").";
    case BridgeErrorKind::write_zero:
    case BridgeErrorKind::io:
      // Only for these two kinds does the system error choose the sentence, through the checks
      // below.
      break;
  }
  if (is_errno(error.system, ECONNREFUSED)) {
    return "no: nothing listens on the socket. The app is not running, or it left an old "
           "socket behind; open the app.";
  }
  if (is_errno(error.system, ENOENT)) {
    return "no: there is no socket. Open the app, or check that the database path is the "
           "app's.";
  }
  if (is_errno(error.system, EACCES)) {
    return "no: permission denied. The app runs as another user, or the folder is private.";
  }
  // The error's own message comes first; the system error's text is used only when that message is
  // empty.
  return "no: " + (error.message.empty() ? error.system.message() : error.message) + ".";
}

// The server's own request, of the kind its mode asks with.
mcp_bridge::BridgeRequestKind open_meeting_request(bool library_mode) {
  const mcp_server::Mode mode =
      library_mode ? mcp_server::Mode::library() : mcp_server::Mode::read_write();
  return mode.tool_request("get-open-meeting", nlohmann::json::object());
}

}  // namespace

ProbeResult probe_app(const std::string& socket_dir, bool library_mode,
                      std::chrono::milliseconds limit) {
  mcp_bridge::BridgeClient client(socket_dir);
  client.client_identity().offer(mcp_bridge::ClientIdentity{"veltu-mcp-check", veltu_mcp::version});
  ProbeResult result;
  struct stat status {};
  // lstat does not follow a symbolic link, so a link at the path counts as existing in its own
  // right. The mode kept here is checked once the call is done.
  result.socket_exists = ::lstat(client.socket_path().c_str(), &status) == 0;

  // A concurrency hint of one. run returns once the single spawned call has finished, so the
  // future below already holds its result.
  asio::io_context io(1);
  auto outcome = asio::co_spawn(
      io,
      client.call(mcp_bridge::BridgeRequest{std::nullopt, open_meeting_request(library_mode)},
                  limit),
      asio::use_future);
  io.run();
  const auto answer = outcome.get();
  result.answered = answer.has_value();
  result.detail = answer ? describe_reply(*answer) : describe_failure(answer.error(), limit);
  // This note is appended to whatever sentence came out, success or failure.
  if (result.socket_exists && !S_ISSOCK(status.st_mode)) {
    result.detail += " (The file at the socket's path is not a socket.)";
  }
  return result;
}

}  // namespace veltu_mcp_check
