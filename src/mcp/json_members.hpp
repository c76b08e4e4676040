#pragma once

#include <string>
#include <string_view>

#include "mcp/json.hpp"

namespace mcp {

// The string member `name` of `object`; null when `object` is no object or the member is absent
// or not a string.
inline const std::string* string_member(const Json& object, std::string_view name) {
  if (!object.is_object()) {
    return nullptr;
  }
  auto found = object.find(name);
  return found != object.end() && found->is_string() ? &found->get_ref<const std::string&>()
                                                     : nullptr;
}

// The member `name`, moved out of `object`; null when absent.
inline Json take_member(Json& object, std::string_view name) {
  if (!object.is_object()) {
    return nullptr;
  }
  auto found = object.find(name);
  return found == object.end() ? Json(nullptr) : std::move(*found);
}

}  // namespace mcp
