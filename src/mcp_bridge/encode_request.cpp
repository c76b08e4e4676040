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

// Writes into the end of `text` without a temporary copy: arguments may be megabytes long.
void append_json(std::string& text, const Json& value) {
  nlohmann::detail::serializer<Json> serializer(
      nlohmann::detail::output_adapter<char, std::string>(text), ' ',
      Json::error_handler_t::strict);
  serializer.dump(value, false, false, 0);
}

struct KindMembers {
  Line& line;
  const Json*& args;  // the last member, written apart: it is not copied into the line's tree

  void named_args(std::string_view tag, const std::string& name, const Json& arguments) const {
    line["kind"] = tag;
    line["name"] = name;
    args = &arguments;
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
    const Json* args = nullptr;
    std::visit(KindMembers{line, args}, request.kind);
    // Compact, escaped as JSON requires, non-ASCII as plain UTF-8; throws on invalid UTF-8.
    std::string text = line.dump(-1, ' ', false, Line::error_handler_t::strict);
    if (args != nullptr) {
      text.pop_back();  // the closing brace, written again after "args"
      text += R"(,"args":)";
      append_json(text, *args);
      text += '}';
    }
    text += '\n';
    return text;
  } catch (const std::exception& e) {
    return tl::unexpected("cannot encode the request: " +
                          json_text::json_library_message(e.what()));
  }
}

}  // namespace mcp_bridge
