#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "mcp/json.hpp"

namespace mcp {

// Entries keyed by their descriptor's name; iteration, and so listing, is in ascending byte
// order of the names. The descriptor publishes itself with to_json(), and on_register(descriptor)
// is called for every entry registered.
template <class Descriptor, class Handler>
class Registry {
 public:
  struct Entry {
    Descriptor descriptor;
    Handler handler;
  };

  // Replaces an entry of the same name.
  void insert(Entry entry) {
    on_register(entry.descriptor);
    std::string name = entry.descriptor.name;
    entries_.insert_or_assign(std::move(name), std::move(entry));
  }

  const Entry* find(std::string_view name) const {
    auto it = entries_.find(name);
    return it == entries_.end() ? nullptr : &it->second;
  }

  bool remove(std::string_view name) {
    auto it = entries_.find(name);
    if (it == entries_.end()) {
      return false;
    }
    entries_.erase(it);
    return true;
  }

  bool set_description(std::string_view name, std::string_view description) {
    auto it = entries_.find(name);
    if (it == entries_.end()) {
      return false;
    }
    it->second.descriptor.description = std::string(description);
    return true;
  }

  // Every entry's published parts, sorted by name.
  Json list() const {
    Json published = Json::array();
    for (const auto& [name, entry] : entries_) {
      published.push_back(entry.descriptor.to_json());
    }
    return published;
  }

  Json names() const {
    Json names = Json::array();
    for (const auto& [name, entry] : entries_) {
      names.push_back(name);
    }
    return names;
  }

  const std::map<std::string, Entry, std::less<>>& entries() const { return entries_; }
  std::size_t size() const { return entries_.size(); }

 private:
  std::map<std::string, Entry, std::less<>> entries_;
};

}  // namespace mcp
