#include "mcp/answer.hpp"

#include <utility>


namespace mcp {
namespace {

// Serialises into the end of `line` without a temporary copy: an answer may be megabytes long.
void append_json(std::string& line, const Json& value) {
  nlohmann::detail::serializer<Json> serializer(
      nlohmann::detail::output_adapter<char, std::string>(line), ' ',
      Json::error_handler_t::replace);
  serializer.dump(value, false, false, 0);
}

// The members sort as "error" < "id" < "jsonrpc" < "result", as in a dumped object.
void append_id(std::string& line, const Json& id) {
  line += "\"id\":";
  append_json(line, id);
  line += ",\"jsonrpc\":\"2.0\"";
}

}  // namespace

Json success_answer(Json id, Json result) {
  return Json{{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"result", std::move(result)}};
}

Json error_answer(Json id, const JsonRpcError& error) {
  return Json{{"jsonrpc", "2.0"}, {"id", std::move(id)}, {"error", error.to_json()}};
}

std::string to_line(const Json& message) {
  std::string line;
  append_json(line, message);
  line.push_back('\n');
  return line;
}

std::string success_line(const Json& id, const ResultBody& result) {
  std::string line = "{";
  append_id(line, id);
  line += ",\"result\":";
  append_json(line, result.tree);
  if (result.spliced) {
    const auto& [name, value] = *result.spliced;
    line.pop_back();  // the tree's closing brace
    if (!result.tree.empty()) {
      line += ',';
    }
    line += '"';
    line += name;  // a member name of the protocol's, nothing to escape
    line += "\":";
    line += value.text();
    line += '}';
  }
  line += "}\n";
  return line;
}

std::string spliced_success_line(const Json& id, std::string_view result_text) {
  std::string line;
  line.reserve(result_text.size() + 48);
  line += '{';
  append_id(line, id);
  line += ",\"result\":";
  line += result_text;
  line += "}\n";
  return line;
}

std::string error_line(const Json& id, const JsonRpcError& error) {
  std::string line = "{\"error\":";
  append_json(line, error.to_json());
  line += ',';
  append_id(line, id);
  line += "}\n";
  return line;
}

}  // namespace mcp
