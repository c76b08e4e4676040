#pragma once

#include <asio/awaitable.hpp>

#include "mcp_server/handler_signatures.hpp"

namespace mcp_server {

// The resources/templates/list result: the three templates, none in library mode.
const Json& resource_templates_result(bool library_mode);

// resources/list and resources/read, through the app.
asio::awaitable<mcp::Result<Json>> list_resources(const McpServer& server,
                                                  mcp_bridge::Caller caller);
asio::awaitable<mcp::Result<Json>> read_resource(const McpServer& server, mcp_bridge::Caller caller,
                                                 Json params);

}  // namespace mcp_server
