#pragma once

#include <string_view>

namespace veltu_mcp {

bool is_valid_utf8(std::string_view text);

}  // namespace veltu_mcp
