#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

namespace json_text {

// A JSON value held as its compact text: no white space outside strings. A value passed on
// from one JSON text into another travels this way, spliced in as it came rather than built
// into a tree and written out again: members keep their order and numbers their spelling.
class CompactJson {
 public:
  CompactJson() = default;
  // As the library writes the tree: compact, invalid UTF-8 replaced.
  // Implicit: a tree stands wherever a value is taken.
  CompactJson(const nlohmann::json& value);
  // `text` must be one valid JSON value; its white space outside strings is dropped, unless
  // the caller knows there is none (`spaced` false).
  static CompactJson from_checked_text(std::string_view text, bool spaced = true);

  const std::string& text() const { return text_; }
  bool is_object() const { return text_.front() == '{'; }
  // The value as a tree, for the few readers that need one.
  nlohmann::json tree() const;

  // Equal values, whatever the order of members or the spelling of numbers.
  friend bool operator==(const CompactJson& a, const CompactJson& b) {
    return a.text_ == b.text_ || a.tree() == b.tree();
  }

 private:
  std::string text_ = "null";
};

}  // namespace json_text
