/*
 * Turns a SessionFailure into its diagnostic text by visiting the variant with Renderer, one
 * overload per alternative; text details pass through json_quoted before they are joined into the
 * name-and-parentheses form.
 */
#include "mcp/session_failure.hpp"

#include "json_text/json_quoted.hpp"

namespace mcp {
namespace {

std::string quoted(const std::string& text) {
  return json_text::json_quoted(text);
}

// Needs one overload for each SessionFailure alternative; an alternative added without one here
// makes std::visit fail to compile.
struct Renderer {
  std::string operator()(const failure::ConnectionClosed& f) const {
    return "ConnectionClosed(" + quoted(f.awaiting) + ")";
  }
  std::string operator()(const failure::UnexpectedInitializeResponse&) const {
    return "UnexpectedInitializeResponse";
  }
  std::string operator()(const failure::TransportError& f) const {
    return "TransportError(error: " + quoted(f.error) + ", context: " + quoted(f.context) + ")";
  }
};

}  // namespace

std::string render(const SessionFailure& failure) {
  return std::visit(Renderer{}, failure);
}

}  // namespace mcp
