/*
 * Serves the MCP resource methods: a fixed template list, plus resources/list and resources/read,
 * which are forwarded to the app over the bridge. Both forwarding handlers first check that the
 * mode offers resources and that a bridge exists. They then send one request through ask_app and
 * map the reply. The expected alternative becomes result JSON, and NotFound (for read only) and
 * Failed become RPC errors that carry the app's message. An empty outcome or any other alternative
 * becomes an internal error. The helpers above the handlers build each JSON shape, moving strings
 * in from the app's reply.
 */
#include "mcp_server/resources.hpp"

#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <variant>

#include "mcp_server/app_texts.hpp"
#include "mcp_server/ask_app.hpp"
#include "mcp_server/record_codec.hpp"

namespace mcp_server {
namespace {

namespace reply = mcp_bridge::reply;
using mcp::error_code::internal_error;
using mcp::error_code::invalid_params;
using mcp::error_code::resource_not_found;

Json resource_template(std::string uri_template, std::string name, std::string description,
                       std::string mime_type) {
  // Builds one item of the resourceTemplates array from four strings that the caller gives up.
  return Json{{"description", std::move(description)},
              {"mimeType", std::move(mime_type)},
              {"name", std::move(name)},
              {"uriTemplate", std::move(uri_template)}};
}

// Runs only once, when the static in resource_templates_result is first initialised.
Json all_templates() {
  Json templates = Json::array();
  templates.push_back(resource_template(
      "meeting://{meetingId}", "Recording metadata",
      "Recording metadata including title, dates, stats, speakers, and user-applied tags",
      "application/json"));
  templates.push_back(resource_template(
      "meeting://{meetingId}/transcript", "Recording transcript",
      "Full recording transcript formatted as markdown with speaker labels and timestamps",
      "text/markdown"));
  templates.push_back(resource_template(
      "meeting://{meetingId}/summary", "Recording summary",
      "Stored LLM-generated meeting summary as markdown. Returns a placeholder message when no "
      "summary has been persisted yet.",
      "text/markdown"));
  return Json{{"resourceTemplates", std::move(templates)}};
}

// Takes the vector by value so each entry's strings can be moved into the JSON rather than copied.
Json listed_resources(std::vector<mcp_bridge::ResourceEntry> entries) {
  Json resources = Json::array();
  for (auto& entry : entries) {
    // The app's entries carry no type of their own; every listed resource is JSON.
    resources.push_back(Json{{"description", std::move(entry.description)},
                             {"mimeType", "application/json"},
                             {"name", std::move(entry.name)},
                             {"uri", std::move(entry.uri)}});
  }
  return Json{{"resources", std::move(resources)}};
}

// A read always answers with a one-element contents array, and its mimeType is the literal "text"
// whatever the uri names.
Json read_result(reply::Resource resource) {
  Json item = {
      {"mimeType", "text"}, {"text", std::move(resource.text)}, {"uri", std::move(resource.uri)}};
  Json contents = Json::array();
  contents.push_back(std::move(item));
  return Json{{"contents", std::move(contents)}};
}

// The parameters of resources/read: the uri must be a string; the app judges everything else.
struct ReadResourceParams {
  // Filled by decode_record from the request params; record_name and fields() describe this record
  // to that decoder.
  std::string uri;

  static constexpr std::string_view record_name = "ReadResourceParams";
  static constexpr auto fields() {
    return std::make_tuple(field("uri", &ReadResourceParams::uri, "The resource's uri"));
  }
};

}  // namespace

// Both statics are built on first use and live for the whole program, so the returned reference
// stays valid; the mode only picks between them.
const Json& resource_templates_result(const Mode& mode) {
  static const Json full = all_templates();
  static const Json none = Json{{"resourceTemplates", Json::array()}};
  return mode.offers_resources() ? full : none;
}

asio::awaitable<mcp::Result<Json>> list_resources(CallContext context) {
  // With no resources the list is an empty success, while read_resource answers the same mode with
  // an error.
  if (!context.mode.offers_resources()) {
    static const Json none = Json{{"resources", Json::array()}};
    co_return none;
  }
  // Checked before any request is built, so nothing is sent when there is no bridge.
  if (context.bridge == nullptr) {
    co_return mcp::rpc_error(internal_error, std::string(bridge_unavailable_text));
  }
  // Named, not made in the co_await: GCC 12 destroys a temporary argument of a co_await twice.
  mcp_bridge::BridgeRequestKind request = mcp_bridge::McpResourceList{};
  BridgeOutcome outcome = co_await ask_app(context, std::move(request));
  // An empty outcome means the app gave no reply, and it is reported as the app not running.
  if (!outcome) {
    co_return mcp::rpc_error(internal_error, std::string(app_not_running_text));
  }
  // Only ResourceList succeeds here; Failed passes its message on, and every other alternative,
  // NotFound included, counts as unexpected.
  if (auto* list = std::get_if<reply::ResourceList>(&*outcome)) {
    co_return listed_resources(std::move(list->entries));
  }
  if (auto* failed = std::get_if<reply::Failed>(&*outcome)) {
    co_return mcp::rpc_error(internal_error, std::move(failed->message));
  }
  co_return mcp::rpc_error(internal_error, std::string(unexpected_reply_text));
}

asio::awaitable<mcp::Result<Json>> read_resource(CallContext context, Json params) {
  if (!context.mode.offers_resources()) {
    // Unlike list_resources, a mode without resources answers a read with resource_not_found.
    co_return mcp::rpc_error(resource_not_found, "This server has no resources.");
  }
  if (context.bridge == nullptr) {
    co_return mcp::rpc_error(internal_error, std::string(bridge_unavailable_text));
  }
  // Decoding comes after the mode and bridge checks, so malformed params in a mode without
  // resources still get resource_not_found.
  auto read = decode_record<ReadResourceParams>(params);
  if (!read) {
    co_return mcp::rpc_error(invalid_params, "failed to deserialize parameters: " + read.error());
  }
  // The uri goes as sent: the app alone knows which resources exist.
  mcp_bridge::BridgeRequestKind request = mcp_bridge::McpResourceRead{std::move(read->uri)};
  BridgeOutcome outcome = co_await ask_app(context, std::move(request));
  if (!outcome) {
    co_return mcp::rpc_error(internal_error, std::string(app_not_running_text));
  }
  if (auto* resource = std::get_if<reply::Resource>(&*outcome)) {
    co_return read_result(std::move(*resource));
  }
  // NotFound keeps the resource_not_found code, so a client can tell a missing resource from a
  // failure.
  if (auto* not_found = std::get_if<reply::NotFound>(&*outcome)) {
    co_return mcp::rpc_error(resource_not_found, std::move(not_found->message));
  }
  if (auto* failed = std::get_if<reply::Failed>(&*outcome)) {
    co_return mcp::rpc_error(internal_error, std::move(failed->message));
  }
  co_return mcp::rpc_error(internal_error, std::string(unexpected_reply_text));
}

}  // namespace mcp_server
