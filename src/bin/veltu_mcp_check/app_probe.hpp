#pragma once

#include <chrono>
#include <optional>
#include <string>

namespace veltu_mcp_check {

struct ProbeResult {
  bool socket_exists = false;
  bool answered = false;  // a reply in the app's format came back
  std::string detail;     // one sentence for the user
};

// Looks at the socket in `socket_dir` and makes one real get-open-meeting exchange with the
// app, as the server would in its mode, within `limit`.
ProbeResult probe_app(const std::string& socket_dir, bool library_mode,
                      std::chrono::milliseconds limit);

}  // namespace veltu_mcp_check
