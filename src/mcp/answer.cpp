#include "mcp/answer.hpp"

#include <utility>

#include "json_text/json_writer.hpp"

namespace mcp {
namespace {

// One line written in place (an answer may be megabytes long); text that is not UTF-8 is
// replaced, never refused, since an answer must go out.
class LineText {
 public:
  explicit LineText(std::string& line) : writer_(line, Json::error_handler_t::replace) {}

  LineText& json(const Json& value) {
    writer_.value(value);
    return *this;
  }
  LineText& text(std::string_view text) {
    writer_.raw(text);
    return *this;
  }
  LineText& string(std::string_view text) {
    writer_.string(text);
    return *this;
  }
  // The members sort as "error" < "id" < "jsonrpc" < "result", as in a dumped object.
  LineText& id_and_version(const Json& id) {
    return text("\"id\":").json(id).text(",\"jsonrpc\":\"2.0\"");
  }

 private:
  json_text::JsonWriter writer_;
};

}  // namespace

Json success_answer(Json id, Json result) {
  return Json{{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"result", std::move(result)}};
}

Json error_answer(Json id, const JsonRpcError& error) {
  return Json{{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"error", error.to_json()}};
}

std::string to_line(const Json& message) {
  std::string line;
  LineText(line).json(message).text("\n");
  return line;
}

std::string success_line(const Json& id, const ResultBody& result) {
  std::string line;
  if (result.last_member) {
    line.reserve((result.text_copy() ? 2 : 1) * result.last_member->second.text().size() + 128);
  }
  LineText out(line);
  out.text("{").id_and_version(id).text(",\"result\":");
  if (result.text_copy()) {
    // The tree is {"content":[],"isError":false}: its one item, the value's text, goes in place.
    const auto& [name, value] = *result.last_member;
    out.text("{\"content\":[{\"text\":")
        .string(value.text())
        .text(",\"type\":\"text\"}],\"isError\":false,\"")
        .text(name)
        .text("\":")
        .text(value.text())
        .text("}}\n");
    return line;
  }
  out.json(result.tree());
  if (result.last_member) {
    const auto& [name, value] = *result.last_member;
    line.pop_back();  // the tree's closing brace
    // A member name of the protocol's: nothing to escape.
    out.text(result.tree().empty() ? "\"" : ",\"")
        .text(name)
        .text("\":")
        .text(value.text())
        .text("}");
  }
  out.text("}\n");
  return line;
}

std::string spliced_success_line(const Json& id, std::string_view result_text) {
  std::string line;
  line.reserve(result_text.size() + 48);
  LineText(line).text("{").id_and_version(id).text(",\"result\":").text(result_text).text("}\n");
  return line;
}

std::string error_line(const Json& id, const JsonRpcError& error) {
  std::string line;
  LineText(line).text("{\"error\":").json(error.to_json()).text(",").id_and_version(id).text("}\n");
  return line;
}

std::string error_line_without_id(const JsonRpcError& error) {
  std::string line;
  LineText(line).text("{\"error\":").json(error.to_json()).text(",\"jsonrpc\":\"2.0\"}\n");
  return line;
}

}  // namespace mcp
