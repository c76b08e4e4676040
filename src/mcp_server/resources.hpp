#pragma once

#include <asio/awaitable.hpp>

#include "mcp_server/handler_signatures.hpp"
#include "mcp_server/mode.hpp"

namespace mcp_server {

// The resources/templates/list result: the three templates, none where the mode has no
// resources.
const Json& resource_templates_result(const Mode& mode);

// resources/list and resources/read, through the app.
asio::awaitable<mcp::Result<Json>> list_resources(CallContext context);
asio::awaitable<mcp::Result<Json>> read_resource(CallContext context, Json params);

}  // namespace mcp_server
