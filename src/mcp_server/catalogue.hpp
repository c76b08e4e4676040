#pragma once

#include "mcp_server/handler_signatures.hpp"

namespace mcp_server {

// The sixteen tools, each bound to its handler.
ToolCatalogue build_catalogue();

}  // namespace mcp_server
