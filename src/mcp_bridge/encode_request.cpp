/*
 * Writes a BridgeRequest as one line of JSON ending in a newline. Line writes the outer object's
 * members by hand through JsonWriter and tracks when a comma is needed, so members come out in the
 * order the code emits them. The client object comes first when set, then the kind's members,
 * chosen by visiting the kind variant. Errors from the strict writer are caught and returned as
 * text.
 */
#include <exception>
#include <nlohmann/json.hpp>
#include <string_view>

#include "json_text/json_writer.hpp"
#include "json_text/library_message.hpp"
#include "mcp_bridge/wire_codec.hpp"

namespace mcp_bridge {

namespace {

// Members in their declared order, which the app expects; objects inside "args" come over with
// their members sorted, as built.
class Line {
 public:
  // The strict handler makes the writer throw on text that is not valid UTF-8 instead of replacing
  // it; encode_request catches that.
  explicit Line(std::string& text) : writer_(text, Json::error_handler_t::strict) {}

  // The name is written raw and unescaped, so it must be a plain literal like the ones used in
  // this file.
  Line& member(std::string_view name) {
    writer_.raw(first_ ? "\"" : ",\"").raw(name).raw("\":");
    first_ = false;
    return *this;
  }
  Line& member(std::string_view name, std::string_view text) {
    member(name);
    writer_.string(text);
    return *this;
  }
  Line& value_member(std::string_view name, const Json& value) {
    member(name);
    writer_.value(value);
    return *this;
  }
  // open and close reset first_, so the first member of a nested object gets no comma, and the
  // member after it does.
  Line& open() {
    writer_.raw("{");
    first_ = true;
    return *this;
  }
  Line& close() {
    writer_.raw("}");
    first_ = false;
    return *this;
  }

 private:
  json_text::JsonWriter writer_;
  bool first_ = true;
};

struct KindMembers {
  Line& line;

  void named_args(std::string_view tag, const std::string& name, const Json& args) const {
    line.member("kind", tag).member("name", name).value_member("args", args);
  }
  void operator()(const McpTool& k) const { named_args("mcpTool", k.name, k.args); }
  void operator()(const ReadTool& k) const { named_args("readTool", k.name, k.args); }
  void operator()(const McpPrompt& k) const { named_args("mcpPrompt", k.name, k.args); }
  void operator()(const McpResourceRead& k) const {
    line.member("kind", "mcpResourceRead").member("uri", k.uri);
  }
  void operator()(const McpResourceList&) const { line.member("kind", "mcpResourceList"); }
  void operator()(const StartImport& k) const {
    line.member("kind", "startImport").member("filePath", k.file_path);
    if (k.title) {
      line.member("title", *k.title);
    }
  }
};

}  // namespace

tl::expected<std::string, std::string> encode_request(const BridgeRequest& request) {
  try {
    std::string text;
    text.reserve(256);  // most lines, in one allocation
    Line line(text);
    line.open();
    // When a client is set: {"client":{"name":"x"},"kind":...}, with version added inside the
    // client object only when it is known.
    if (request.client) {
      line.member("client").open().member("name", request.client->name);
      if (request.client->version) {
        line.member("version", *request.client->version);
      }
      line.close();
    }
    std::visit(KindMembers{line}, request.kind);
    line.close();
    text += '\n';
    return text;
  } catch (const std::exception& e) {
    // Only text that is not valid UTF-8 is refused.
    return tl::unexpected("cannot encode the request: " +
                          json_text::json_library_message(e.what()));
  }
}

}  // namespace mcp_bridge
