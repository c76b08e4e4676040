/*
 * Shapes handler answers by the request's revision. Tool results become ResultBody values, with
 * any structured value kept as passed-on text. Revisions with a result envelope get "resultType",
 * the server's identity and the caching hints added to the tree. Missing-resource errors are
 * renumbered, and argument-decoding failures become either a tool error or invalid_params.
 */
#include "mcp/revision_shape.hpp"

#include <utility>

namespace mcp {
namespace {

constexpr std::string_view deserialize_failure = "failed to deserialize parameters: ";
constexpr std::string_view structured_member = "structuredContent";

ResultBody tool_result_body(const Revision& revision, ToolResult result) {
  if (!result.structured_content) {
    Json body(Json::value_t::object);
    auto& members = body.get_ref<Json::object_t&>();
    members.emplace("content", std::move(result.content));
    members.emplace("isError", result.is_error);
    return body;
  }
  json_text::CompactJson& value = *result.structured_content;
  // An array value in a revision without structured_non_objects is not structured, so the text
  // copy is forced and the value appears only as a text item.
  const bool structured = value.is_object() || revision.structured_non_objects;
  const bool text_copy = revision.structured_text_copy || !structured;
  // The commonest case, a lone structured value, borrows the shared tree instead of building one.
  if (structured && result.content.empty() && !result.is_error) {
    return ResultBody::value_alone(std::string(structured_member), std::move(value), text_copy);
  }
  Json body(Json::value_t::object);
  auto& members = body.get_ref<Json::object_t&>();
  members.emplace("content", std::move(result.content));
  members.emplace("isError", result.is_error);
  if (text_copy) {
    body["content"].push_back(text_item(value.text()));
  }
  if (!structured) {
    return body;
  }
  return ResultBody(std::move(body), std::string(structured_member), std::move(value));
}

}  // namespace

ResultBody shape_result(const Revision& revision, ResultBody result, const Json& server_info,
                        std::optional<CacheHint> cache) {
  if (!revision.result_envelope) {
    return result;
  }
  // Copies a borrowed tree and adds any pending text item before the envelope members are added,
  // so the shared tree is never changed.
  Json& tree = result.tree_to_change();
  tree["resultType"] = "complete";
  tree["_meta"][server_info_key] = server_info;
  if (cache) {
    tree["ttlMs"] = cache->ttl_ms;
    tree["cacheScope"] = cache->scope == CacheHint::Scope::public_scope ? "public" : "private";
  }
  return result;
}

JsonRpcError shape_error(const Revision& revision, JsonRpcError error) {
  // Only resource_not_found is renumbered; every other code passes through unchanged.
  if (error.code == error_code::resource_not_found) {
    error.code = revision.missing_resource_code;
  }
  return error;
}

Result<ResultBody> tool_call_result(const Revision& revision, ToolOutcome outcome) {
  if (outcome) {
    return tool_result_body(revision, std::move(*outcome));
  }
  // A failure other than InvalidArguments is taken to hold a JsonRpcError, which is passed on as
  // it is.
  if (auto* invalid = std::get_if<InvalidArguments>(&outcome.error())) {
    std::string message = std::string(deserialize_failure) + invalid->reason;
    if (revision.argument_errors == ArgumentErrors::tool_error) {
      return tool_result_body(revision, ToolResult::error(std::move(message)));
    }
    return rpc_error(error_code::invalid_params, std::move(message));
  }
  return tl::unexpected(std::get<JsonRpcError>(std::move(outcome.error())));
}

}  // namespace mcp
