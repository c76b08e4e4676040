#include <exception>
#include <nlohmann/json.hpp>
#include <string_view>

#include "json_text/library_message.hpp"
#include "mcp_bridge/wire_codec.hpp"

namespace mcp_bridge {

namespace {

// The app expects the members in their declared order, which an object kept in insertion order
// gives; objects inside "args" come over with their members sorted, as built.
using Line = nlohmann::ordered_json;

struct KindMembers {
  Line& line;

  void named_args(std::string_view tag, const std::string& name, const Json& args) const {
    line["kind"] = tag;
    line["name"] = name;
    line["args"] = Line(args);
  }
  void operator()(const McpTool& k) const { named_args("mcpTool", k.name, k.args); }
  void operator()(const ReadTool& k) const { named_args("readTool", k.name, k.args); }
  void operator()(const McpPrompt& k) const { named_args("mcpPrompt", k.name, k.args); }
  void operator()(const McpResourceRead& k) const {
    line["kind"] = "mcpResourceRead";
    line["uri"] = k.uri;
  }
  void operator()(const McpResourceList&) const { line["kind"] = "mcpResourceList"; }
  void operator()(const StartImport& k) const {
    line["kind"] = "startImport";
    line["filePath"] = k.file_path;
    if (k.title) {
      line["title"] = *k.title;
    }
  }
};

}  // namespace

tl::expected<std::string, std::string> encode_request(const BridgeRequest& request) {
  try {
    Line line = Line::object();
    if (request.client) {
      Line client = {{"name", request.client->name}};
      if (request.client->version) {
        client["version"] = *request.client->version;
      }
      line["client"] = std::move(client);
    }
    std::visit(KindMembers{line}, request.kind);
    // Compact, escaped as JSON requires, non-ASCII as plain UTF-8; throws on invalid UTF-8.
    std::string text = line.dump(-1, ' ', false, Line::error_handler_t::strict);
    text += '\n';
    return text;
  } catch (const std::exception& e) {
    return tl::unexpected("cannot encode the request: " +
                          json_text::json_library_message(e.what()));
  }
}

}  // namespace mcp_bridge
