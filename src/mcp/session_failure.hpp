#pragma once

#include <string>
#include <variant>

namespace mcp {

// Why a session could not start or ended abnormally. Each alternative renders as its name
// followed by its details in parentheses, text details in double quotes.
namespace failure {
// Input ended while `awaiting` was still to come.
struct ConnectionClosed {
  std::string awaiting;
};
struct UnexpectedInitializeResponse {};
// The handler could not produce the server description.
struct InitializeFailed {
  std::string reason;
};
struct UnsupportedProtocolVersion {
  std::string version;
};
// The standard streams themselves failed.
struct TransportError {
  std::string error;
  std::string context;
};
struct Cancelled {};
}  // namespace failure

using SessionFailure =
    std::variant<failure::ConnectionClosed, failure::UnexpectedInitializeResponse,
                 failure::InitializeFailed, failure::UnsupportedProtocolVersion,
                 failure::TransportError, failure::Cancelled>;

// The diagnostic form, e.g. ConnectionClosed("initialize request").
std::string render(const SessionFailure& failure);

}  // namespace mcp
