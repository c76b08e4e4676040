#pragma once

#include <optional>
#include <string>
#include <utility>

#include "json_text/compact_json.hpp"
#include "mcp/json.hpp"

namespace mcp {

// A result as the session writes it: a tree, and at most one member whose value is text passed
// on from elsewhere, written after the tree's members as it came instead of being rebuilt.
struct ResultBody {
  ResultBody() = default;
  // Implicit: most results are trees.
  ResultBody(Json tree) : tree(std::move(tree)) {}
  // `tree` must be an object; `name` is written as it is, so it must need no escaping.
  ResultBody(Json tree, std::string name, json_text::CompactJson value)
      : tree(std::move(tree)), spliced(std::in_place, std::move(name), std::move(value)) {}

  Json tree;
  std::optional<std::pair<std::string, json_text::CompactJson>> spliced;

  // The whole result as one tree, for readers that inspect it.
  Json to_tree() const {
    Json whole = tree;
    if (spliced) {
      whole[spliced->first] = spliced->second.tree();
    }
    return whole;
  }
};

}  // namespace mcp
