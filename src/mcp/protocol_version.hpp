#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "mcp/json.hpp"

namespace mcp {

// The newest revision that an initialize request negotiates.
inline constexpr std::string_view latest_protocol_version = "2025-06-18";

// The revisions without a handshake that this server serves, each request on its own.
inline constexpr std::array<std::string_view, 1> modern_protocol_versions = {"2026-07-28"};

// Every revision this server speaks, oldest first, for the program to tell its users.
std::vector<std::string_view> supported_protocol_versions();

// The version to answer an initialize request with: the client's when it sorts byte-wise
// before the latest (a prefix first), else the latest. Older revisions are not looked up in
// any list: a client asking for one gets it back as sent.
std::string negotiate_protocol_version(const Json& initialize_params);

// The handler's server description with "protocolVersion" set by negotiation.
Json negotiated_initialize_result(Json server_description, const Json& initialize_params);

}  // namespace mcp
