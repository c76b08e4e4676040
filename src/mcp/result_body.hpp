#pragma once

#include <optional>
#include <string>
#include <utility>

#include "json_text/compact_json.hpp"
#include "mcp/json.hpp"
#include "mcp/tool_result.hpp"

namespace mcp {

// A result as the session writes it: a tree, and at most one more member whose value is text
// passed on from elsewhere (a tool's structured value), written as it came instead of being
// rebuilt. That member is always written last, after the tree's members, whatever its name: a
// JSON object's members have no order, and the place is chosen here, not left to how names sort.
class ResultBody {
 public:
  ResultBody() = default;
  // Implicit: most results are trees.
  ResultBody(Json tree) : own_tree_(std::move(tree)) {}
  // `tree` must be an object; `name` is written as it is, so it must need no escaping.
  ResultBody(Json tree, std::string name, json_text::CompactJson value)
      : last_member(std::in_place, std::move(name), std::move(value)), own_tree_(std::move(tree)) {}
  // As above, with a tree that is borrowed, not copied: one built once, which outlives every
  // answer.
  ResultBody(const Json* shared_tree, std::string name, json_text::CompactJson value)
      : last_member(std::in_place, std::move(name), std::move(value)), shared_tree_(shared_tree) {}

  // A tool's value alone, the commonest answer of all: {"content":[],"isError":false} and the
  // value as the member `name`; with `text_copy`, the value's text is also the one content item.
  // Written straight into the line, with no tree for the content.
  static ResultBody value_alone(std::string name, json_text::CompactJson value, bool text_copy) {
    ResultBody body(&value_alone_tree(), std::move(name), std::move(value));
    body.text_copy_ = text_copy;
    return body;
  }

  const Json& tree() const { return shared_tree_ != nullptr ? *shared_tree_ : own_tree_; }
  // The tree to change; a borrowed one is copied first, and a text copy made an item of it.
  Json& tree_to_change() {
    if (shared_tree_ != nullptr) {
      own_tree_ = *shared_tree_;
      shared_tree_ = nullptr;
    }
    if (text_copy_) {
      own_tree_["content"].push_back(text_item(last_member->second.text()));
      text_copy_ = false;
    }
    return own_tree_;
  }

  // Whether tree() lacks the content item that holds the last member's text: then the tree is
  // {"content":[],"isError":false} and the item is written in its place.
  bool text_copy() const { return text_copy_; }

  // The whole result as one tree, for readers that inspect it.
  Json to_tree() const {
    Json whole = tree();
    if (text_copy_) {
      whole["content"].push_back(text_item(last_member->second.text()));
    }
    if (last_member) {
      whole[last_member->first] = last_member->second.tree();
    }
    return whole;
  }

  std::optional<std::pair<std::string, json_text::CompactJson>> last_member;

 private:
  static const Json& value_alone_tree() {
    static const Json tree = {{"content", Json::array()}, {"isError", false}};
    return tree;
  }

  Json own_tree_;
  const Json* shared_tree_ = nullptr;
  bool text_copy_ = false;
};

}  // namespace mcp
