#pragma once

#include <memory>
#include <optional>
#include <string>

#include "mcp/json.hpp"
#include "mcp/tool_name.hpp"

namespace mcp {

// The four behaviour hints of a tool; an absent hint is not sent.
struct ToolAnnotations {
  std::optional<bool> read_only;
  std::optional<bool> destructive;
  std::optional<bool> idempotent;
  std::optional<bool> open_world;

  Json to_json() const;
};

// Whether a tool may or must be run as a deferred task.
enum class TaskSupport { forbidden, optional, required };

// The published parts of a tool.
struct ToolDescriptor {
  std::string name;
  std::string description;
  // Shared between every tool that takes the same argument record; built once.
  std::shared_ptr<const Json> input_schema;
  ToolAnnotations annotations;
  TaskSupport task_support = TaskSupport::forbidden;

  // {"annotations", "description", "inputSchema", "name"}
  Json to_json() const;
};

// A name that breaks the MCP naming rule is logged and registered all the same.
inline void on_register(const ToolDescriptor& tool) {
  warn_about_tool_name(tool.name);
}

}  // namespace mcp
