#pragma once

#include <string>
#include <string_view>

namespace mcp_bridge {

// `second` after `first` with a "/" between them, unless `first` is empty or already ends with
// one; an absolute `second` stands alone. Computed without the file system.
std::string join_path(std::string_view first, std::string_view second);

}  // namespace mcp_bridge
