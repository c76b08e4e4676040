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
// The standard streams themselves failed.
struct TransportError {
  std::string error;
  std::string context;
};
}  // namespace failure

using SessionFailure = std::variant<failure::ConnectionClosed,
                                    failure::UnexpectedInitializeResponse, failure::TransportError>;

// The diagnostic form, e.g. ConnectionClosed("initialize request").
std::string render(const SessionFailure& failure);

}  // namespace mcp
