/*
 * Lists the version strings this server speaks and picks an initialize request's version by
 * byte-wise comparison with latest_protocol_version.
 */
#include "mcp/protocol_version.hpp"

namespace mcp {

std::vector<std::string_view> supported_protocol_versions() {
  // Two older versions, then the latest, then the modern ones; with the shown constants this gives
  // four strings.
  std::vector<std::string_view> versions = {"2024-11-05", "2025-03-26", latest_protocol_version};
  versions.insert(versions.end(), modern_protocol_versions.begin(), modern_protocol_versions.end());
  return versions;
}

std::string negotiate_protocol_version(const Json& initialize_params) {
  if (initialize_params.is_object()) {
    auto requested = initialize_params.find("protocolVersion");
    // std::string compares through char_traits<char>, which orders bytes as unsigned.
    if (requested != initialize_params.end() && requested->is_string() &&
        requested->get_ref<const std::string&>() < latest_protocol_version) {
      return requested->get<std::string>();
    }
  }
  return std::string(latest_protocol_version);
}

Json negotiated_initialize_result(Json server_description, const Json& initialize_params) {
  server_description["protocolVersion"] = negotiate_protocol_version(initialize_params);
  return server_description;
}

}  // namespace mcp
