#include "json_text/compact_json.hpp"

#include "json_text/json_writer.hpp"

namespace json_text {

namespace {

bool is_json_space(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

}  // namespace

CompactJson::CompactJson(const nlohmann::json& value)
    : text_(compact_text(value, nlohmann::json::error_handler_t::replace)) {}

CompactJson CompactJson::from_checked_text(std::string_view text, bool spaced) {
  CompactJson value;
  std::string& out = value.text_;
  if (!spaced) {
    out.assign(text);
    return value;
  }
  out.clear();
  out.reserve(text.size());
  std::size_t at = 0;
  while (at < text.size()) {
    if (is_json_space(text[at])) {
      ++at;
      continue;
    }
    // A run of tokens up to the next white space; strings are taken whole, since white space
    // inside them stays.
    const std::size_t start = at;
    while (at < text.size() && !is_json_space(text[at])) {
      if (text[at] == '"') {
        for (++at; text[at] != '"'; ++at) {
          if (text[at] == '\\') {
            ++at;  // the escaped character never ends the string
          }
        }
      }
      ++at;
    }
    out.append(text.substr(start, at - start));
  }
  return value;
}

nlohmann::json CompactJson::tree() const {
  return nlohmann::json::parse(text_);
}

}  // namespace json_text
