#pragma once

#include <string_view>

#include "mcp/json.hpp"
#include "mcp/tool_result.hpp"
#include "mcp_bridge/records.hpp"
#include "mcp_server/handler_signatures.hpp"

namespace mcp_server {

// The server's mode: read and write, or the read-only library. It owns every difference between
// the two; nothing else asks which mode is on.
class Mode {
 public:
  static Mode read_write() { return Mode(false); }
  static Mode library() { return Mode(true); }

  // The catalogue: every tool, or the read-only ones with the library's get-transcript.
  ToolCatalogue tools() const;
  // The prompts: both, or none.
  PromptRouter prompts() const;
  std::string_view instructions() const;
  Json capabilities() const;

  // A tool call as the app is asked it: kind mcpTool, or readTool in the library.
  mcp_bridge::BridgeRequestKind tool_request(std::string name, Json args) const;
  // Whether a structured reply fits a tool request: the app answers the library's read tools
  // with text.
  bool accepts_structured_replies() const { return !library_; }
  // get-open-meeting's answer when the app cannot be reached: {"appRunning":false,
  // "meeting":null} as a structured value, or fenced as data in the library. Built once.
  const mcp::ToolResult& open_meeting_without_app() const;
  // Whether resources are served through the app; the library has none.
  bool offers_resources() const { return !library_; }

  bool operator==(const Mode&) const = default;

 private:
  explicit Mode(bool library) : library_(library) {}

  bool library_;
};

}  // namespace mcp_server
