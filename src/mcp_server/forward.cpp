/*
 * Turns the app's replies into tool outcomes and forwards a tool call to the app. A text reply
 * keeps its error flag. A structured reply passes only when the mode accepts one. A failed reply,
 * a refused structured reply and any other reply all become JSON-RPC internal errors.
 * forward_tool_args builds the request the mode asks for and awaits ask_app. It reads a failed
 * exchange as the app not running.
 */
#include "mcp_server/forward.hpp"

#include <variant>

#include "mcp_server/app_texts.hpp"
#include "mcp_server/ask_app.hpp"
#include "mcp_server/overloaded.hpp"
#include "mcp_server/reply_rendering.hpp"

namespace mcp_server {
namespace {

namespace reply = mcp_bridge::reply;
using mcp::ToolResult;

// The error comes back already wrapped as unexpected, so each visitor branch can return it as a
// ToolOutcome directly.
tl::unexpected<mcp::JsonRpcError> internal_error(std::string message) {
  return mcp::rpc_error(mcp::error_code::internal_error, std::move(message));
}

}  // namespace

ToolOutcome tool_result_from_reply(mcp_bridge::McpReply reply, const Mode& mode) {
  return std::visit(Overloaded{
                        [](reply::Text& text) -> ToolOutcome {
                          return ToolResult::text(std::move(text.message), text.is_error);
                        },
                        [&mode](reply::Structured& structured) -> ToolOutcome {
                          // A value that does not fit the request is not passed on.
                          if (!mode.accepts_structured_replies()) {
                            // In library mode a structured reply ends as an internal error rather
                            // than as a result.
                            return internal_error(std::string(unexpected_reply_text));
                          }
                          return ToolResult::structured(std::move(structured.value));
                        },
                        [](reply::Failed& failed) -> ToolOutcome {
                          return internal_error(std::move(failed.message));
                        },
                        [&reply](auto&) -> ToolOutcome {
                          // Catches every reply alternative not named above; the whole reply,
                          // captured by reference, is rendered into the message.
                          return internal_error("unexpected bridge reply: " + render_reply(reply));
                        },
                    },
                    reply);
}

const ToolResult& bridge_unavailable_result() {
  // A function-local static is built on the first call, and every later caller gets a reference to
  // that same result.
  static const ToolResult result = ToolResult::error(std::string(bridge_unavailable_text));
  return result;
}

asio::awaitable<ToolOutcome> forward_tool_args(CallContext context, std::string name, Json args) {
  // Named, not made in the co_await: GCC 12 destroys a temporary argument of a co_await twice.
  mcp_bridge::BridgeRequestKind request =
      context.mode.tool_request(std::move(name), std::move(args));
  // An empty outcome means the exchange with the app failed; a present one holds whatever the app
  // replied.
  BridgeOutcome outcome = co_await ask_app(context, std::move(request));
  if (!outcome) {
    static const ToolResult not_running = ToolResult::error(std::string(app_not_running_text));
    co_return not_running;
  }
  // The same mode that built the request judges the reply, so the request kind and the
  // structured-reply check always agree.
  co_return tool_result_from_reply(std::move(*outcome), context.mode);
}

}  // namespace mcp_server
