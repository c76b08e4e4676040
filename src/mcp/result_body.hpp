#pragma once

#include <optional>
#include <string>
#include <utility>

#include "json_text/compact_json.hpp"
#include "mcp/json.hpp"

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

  const Json& tree() const { return shared_tree_ != nullptr ? *shared_tree_ : own_tree_; }
  // The tree to change; a borrowed one is copied first.
  Json& tree_to_change() {
    if (shared_tree_ != nullptr) {
      own_tree_ = *shared_tree_;
      shared_tree_ = nullptr;
    }
    return own_tree_;
  }

  // The whole result as one tree, for readers that inspect it.
  Json to_tree() const {
    Json whole = tree();
    if (last_member) {
      whole[last_member->first] = last_member->second.tree();
    }
    return whole;
  }

  std::optional<std::pair<std::string, json_text::CompactJson>> last_member;

 private:
  Json own_tree_;
  const Json* shared_tree_ = nullptr;
};

}  // namespace mcp
