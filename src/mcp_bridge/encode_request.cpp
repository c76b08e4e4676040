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

// Appends members in order; each name is new, so none is looked up.
struct Members {
  Line::object_t& object;

  Members& add(std::string_view name, Line value) {
    object.emplace_back(std::string(name), std::move(value));
    return *this;
  }
};

struct KindMembers {
  Members members;
  const Json*& args;  // the last member, written apart: it is not copied into the line's tree

  void named_args(std::string_view tag, const std::string& name, const Json& arguments) const {
    Members(members).add("kind", tag).add("name", name);
    args = &arguments;
  }
  void operator()(const McpTool& k) const { named_args("mcpTool", k.name, k.args); }
  void operator()(const ReadTool& k) const { named_args("readTool", k.name, k.args); }
  void operator()(const McpPrompt& k) const { named_args("mcpPrompt", k.name, k.args); }
  void operator()(const McpResourceRead& k) const {
    Members(members).add("kind", "mcpResourceRead").add("uri", k.uri);
  }
  void operator()(const McpResourceList&) const { Members(members).add("kind", "mcpResourceList"); }
  void operator()(const StartImport& k) const {
    Members(members).add("kind", "startImport").add("filePath", k.file_path);
    if (k.title) {
      Members(members).add("title", *k.title);
    }
  }
};

}  // namespace

tl::expected<std::string, std::string> encode_request(const BridgeRequest& request) {
  try {
    Line line(Line::value_t::object);
    // Room for every member at once: a member's name is const, so growing would copy it.
    line.get_ref<Line::object_t&>().reserve(4);
    Members members{line.get_ref<Line::object_t&>()};
    if (request.client) {
      Line client(Line::value_t::object);
      client.get_ref<Line::object_t&>().reserve(2);
      Members client_members{client.get_ref<Line::object_t&>()};
      client_members.add("name", request.client->name);
      if (request.client->version) {
        client_members.add("version", *request.client->version);
      }
      members.add("client", std::move(client));
    }
    const Json* args = nullptr;
    std::visit(KindMembers{members, args}, request.kind);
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
