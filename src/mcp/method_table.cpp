/*
 * Routes each protocol method by a fixed table: an entry says where the method is offered, whether
 * it answers before initialize, and answers either through a plain `fixed` function or through a
 * `serve` coroutine. find_method scans the table in order by exact name, and offered_in checks the
 * entry's Offered value against the revision's negotiation. Each serve coroutine passes the
 * request's params and requester to the handler, then shapes the result or error by the request's
 * revision. The `fixed` functions return unshaped JSON. Cache hints mark the process-lifetime
 * listings public for an hour and the app's resource answers private with no lifetime.
 */
#include "mcp/method_table.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include "mcp/json_members.hpp"
#include "mcp/log.hpp"

namespace mcp {
namespace {

using enum Offered;

// What never changes while the process runs holds no one's data and may be kept for an hour;
// what the app answers is the owner's and may change at any moment.
constexpr CacheHint fixed_answer{3'600'000, CacheHint::Scope::public_scope};
constexpr CacheHint app_answer{0, CacheHint::Scope::private_scope};

// The identity that shape_result puts under "_meta" for revisions with a result envelope.
const Json& server_info(const ServerHandler& handler) {
  return handler.description().server_info;
}

// The handler's Json converts implicitly to a ResultBody tree; an error goes through shape_error
// so a resource_not_found code is renumbered as the revision requires. context.revision must not
// be null.
Result<ResultBody> shaped(const ServerHandler& handler, const RequestContext& context,
                          Result<Json> result, std::optional<CacheHint> cache) {
  if (!result) {
    return tl::unexpected(shape_error(*context.revision, std::move(result.error())));
  }
  return shape_result(*context.revision, std::move(*result), server_info(handler), cache);
}

// A member that is present but null counts as no task, so {"task":null} gives false; params that
// are not an object carry none.
bool carries_task(const Json& params) {
  if (!params.is_object()) {
    return false;
  }
  auto task = params.find("task");
  return task != params.end() && !task->is_null();
}

// A task is never run. Where the revision refuses the member, the refusal says why; a tool that
// requires one is refused in every revision.
std::optional<JsonRpcError> task_refusal(const ServerHandler& handler, const Revision& revision,
                                         const std::string* name, bool has_task) {
  // With no name there is no task support to look up, so an unnamed call is never refused as
  // required or forbidden.
  const std::optional<TaskSupport> support =
      name != nullptr ? handler.tool_task_support(*name) : std::nullopt;
  // Checked before the revision's task rule, so this refusal holds even where the revision ignores
  // the member.
  if (support == TaskSupport::required && !has_task) {
    return JsonRpcError{error_code::method_not_found, "Tool requires task-based invocation",
                        std::nullopt};
  }
  // A request without a task, or one whose revision ignores the member, goes on to the tool.
  if (!has_task || revision.task_member == TaskMember::ignored) {
    return std::nullopt;
  }
  // Reached only when a task is present and the revision refuses the member.
  if (support == TaskSupport::forbidden) {
    return JsonRpcError{error_code::invalid_params, "Tool does not support task-based invocation",
                        std::nullopt};
  }
  // What is left is a tool that allows a task, asked for one in a refusing revision: logged, then
  // answered as not implemented.
  log()->info("tools/call of {} asked to run as a task; tasks are not processed",
              name != nullptr ? *name : std::string("(no name)"));
  return JsonRpcError{error_code::internal_error, "Task processing not implemented", std::nullopt};
}

asio::awaitable<Result<ResultBody>> serve_tool_call(const ServerHandler& handler, Json params,
                                                    RequestContext context) {
  const Revision& revision = *context.revision;
  const std::string* name = string_member(params, "name");
  if (auto refusal = task_refusal(handler, revision, name, carries_task(params))) {
    co_return tl::unexpected(shape_error(revision, std::move(*refusal)));
  }
  // A missing name becomes the empty string and is still passed to the handler.
  std::string tool = name != nullptr ? *name : std::string();
  Json arguments = take_member(params, "arguments");
  params = nullptr;  // a call in progress keeps no request tree
  // tool_call_result turns the outcome into a body, or an error for arguments that failed to
  // decode; that error still passes through shape_error below.
  Result<ResultBody> result =
      tool_call_result(revision, co_await handler.call_tool(std::move(tool), std::move(arguments),
                                                            std::move(context.requester)));
  if (!result) {
    co_return tl::unexpected(shape_error(revision, std::move(result.error())));
  }
  // Tool results carry no cache hint in any revision.
  co_return shape_result(revision, std::move(*result), server_info(handler), std::nullopt);
}

asio::awaitable<Result<ResultBody>> serve_get_prompt(const ServerHandler& handler, Json params,
                                                     RequestContext context) {
  Result<Json> result = co_await handler.get_prompt(std::move(params), context.requester);
  // Prompt and completion answers carry no cache hint.
  co_return shaped(handler, context, std::move(result), std::nullopt);
}

// The params are not read: listing depends only on the requester.
asio::awaitable<Result<ResultBody>> serve_list_resources(const ServerHandler& handler, Json,
                                                         RequestContext context) {
  Result<Json> result = co_await handler.list_resources(context.requester);
  co_return shaped(handler, context, std::move(result), app_answer);
}

asio::awaitable<Result<ResultBody>> serve_read_resource(const ServerHandler& handler, Json params,
                                                        RequestContext context) {
  Result<Json> result = co_await handler.read_resource(std::move(params), context.requester);
  co_return shaped(handler, context, std::move(result), app_answer);
}

asio::awaitable<Result<ResultBody>> serve_complete(const ServerHandler& handler, Json params,
                                                   RequestContext context) {
  Result<Json> result = co_await handler.complete(std::move(params), context.requester);
  co_return shaped(handler, context, std::move(result), std::nullopt);
}

// Ping's answer is the empty object.
Result<Json> empty_result(const ServerHandler&) {
  return Json::object();
}

// Adapts discover_result to the signature of a `fixed` entry.
Result<Json> discover(const ServerHandler& handler) {
  return discover_result(handler);
}

// The commonest request first: the table is searched in order.
const std::array<MethodInfo, 11> table = {{
    {.name = "tools/call", .offered = everywhere, .serve = &serve_tool_call},
    {.name = "tools/list",
     .offered = everywhere,
     .fixed = [](const ServerHandler& h) { return h.list_tools(); },
     .cache = fixed_answer},
    {.name = "ping", .offered = in_sessions, .before_initialize = true, .fixed = &empty_result},
    {.name = "initialize", .offered = in_sessions, .is_initialize = true},
    {.name = "prompts/list",
     .offered = everywhere,
     .fixed = [](const ServerHandler& h) { return h.list_prompts(); },
     .cache = fixed_answer},
    {.name = "prompts/get", .offered = everywhere, .serve = &serve_get_prompt},
    {.name = "resources/templates/list",
     .offered = everywhere,
     .fixed = [](const ServerHandler& h) { return h.list_resource_templates(); },
     .cache = fixed_answer},
    {.name = "resources/list",
     .offered = everywhere,
     .serve = &serve_list_resources,
     .cache = app_answer},
    {.name = "resources/read",
     .offered = everywhere,
     .serve = &serve_read_resource,
     .cache = app_answer},
    {.name = "completion/complete", .offered = everywhere, .serve = &serve_complete},
    {.name = "server/discover",
     .offered = stateless_only,
     .fixed = &discover,
     .cache = fixed_answer},
}};

}  // namespace

std::span<const MethodInfo> methods() {
  return table;
}

// Linear scan that returns the first entry with an exactly equal name; an unknown name gives null.
const MethodInfo* find_method(std::string_view name) {
  for (const MethodInfo& method : table) {
    if (method.name == name) {
      return &method;
    }
  }
  return nullptr;
}

// For the stateless "2026-07-28" revision: server/discover and tools/call give true, ping and
// initialize false; for "2025-06-18" it is the reverse for server/discover and ping.
bool offered_in(const MethodInfo& method, const Revision& revision) {
  const bool stateless = revision.negotiation == Negotiation::stateless;
  switch (method.offered) {
    case in_sessions:
      return !stateless;
    case stateless_only:
      return stateless;
    case everywhere:
      return true;
  }
  // Reached only if `offered` holds a value outside the enumeration.
  return false;
}

// With the shown revision table "supportedVersions" is ["2026-07-28"], because only stateless
// revisions are listed.
Json discover_result(const ServerHandler& handler) {
  const ServerDescription& description = handler.description();
  return Json{{"capabilities", description.capabilities},
              {"instructions", description.instructions},
              {"supportedVersions", stateless_versions()}};
}

}  // namespace mcp
