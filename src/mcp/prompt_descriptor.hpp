#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mcp/json.hpp"

namespace mcp {

struct PromptArgument {
  std::string name;
  std::optional<std::string> description;
  bool required = false;

  Json to_json() const;
};

// The published parts of a prompt.
struct PromptDescriptor {
  std::string name;
  std::optional<std::string> description;
  std::vector<PromptArgument> arguments;

  Json to_json() const;
};

// Prompt names are not checked.
inline void on_register(const PromptDescriptor&) {}

}  // namespace mcp
