#include "json_text/compact_json.hpp"

namespace json_text {

namespace {

bool is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

CompactJson::CompactJson(const nlohmann::json& value)
    : text_(value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace)) {}

CompactJson CompactJson::from_checked_text(std::string_view text) {
  CompactJson value;
  std::string& out = value.text_;
  if (text.find_first_of(" \t\n\r") == std::string_view::npos) {
    out.assign(text);
    return value;
  }
  out.clear();
  out.reserve(text.size());
  bool in_string = false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (in_string) {
      out.push_back(c);
      if (c == '\\') {
        out.push_back(text[++i]);  // the escaped character never ends the string
      } else if (c == '"') {
        in_string = false;
      }
    } else if (!is_json_space(c)) {
      out.push_back(c);
      in_string = c == '"';
    }
  }
  return value;
}

nlohmann::json CompactJson::tree() const {
  return nlohmann::json::parse(text_);
}

}  // namespace json_text
