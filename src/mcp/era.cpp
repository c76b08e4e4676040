/*
 * Decides whether a request names a modern revision and builds its modern era, reading both keys
 * from the params' "_meta" object. meta_member gives null for params or a "_meta" that is not an
 * object and for a missing key, so is_modern is true for any value under the version key.
 * modern_era_of then holds the named version to modern_protocol_versions and refuses any other
 * with an error listing the supported ones.
 */
#include "mcp/era.hpp"

#include <algorithm>

#include "mcp/protocol_version.hpp"

namespace mcp {
namespace {

const Json* meta_member(const Json& params, std::string_view key) {
  if (!params.is_object()) {
    return nullptr;
  }
  auto meta = params.find("_meta");
  if (meta == params.end() || !meta->is_object()) {
    return nullptr;
  }
  auto found = meta->find(key);
  return found == meta->end() ? nullptr : &*found;
}

JsonRpcError unsupported_version(std::string requested) {
  Json supported = Json::array();
  // The supported list keeps the order of modern_protocol_versions.
  for (std::string_view version : modern_protocol_versions) {
    supported.push_back(version);
  }
  return JsonRpcError{
      error_code::unsupported_protocol_version, "Unsupported protocol version",
      Json{{"requested", std::move(requested)}, {"supported", std::move(supported)}}};
}

}  // namespace

bool is_modern(const Json& params) {
  return meta_member(params, protocol_version_key) != nullptr;
}

Result<era::Modern> modern_era_of(const Json& params) {
  const Json* version = meta_member(params, protocol_version_key);
  if (version == nullptr || !version->is_string()) {
    // Only a string can name a revision; anything else is reported as it came.
    return tl::unexpected(unsupported_version(
        version ? version->dump(-1, ' ', false, Json::error_handler_t::replace) : std::string()));
  }
  const auto& requested = version->get_ref<const std::string&>();
  if (std::find(modern_protocol_versions.begin(), modern_protocol_versions.end(), requested) ==
      modern_protocol_versions.end()) {
    return tl::unexpected(unsupported_version(requested));
  }
  // A clientInfo without a string name gives no client, not an error.
  const Json* client = meta_member(params, client_info_key);
  return era::Modern{requested, client ? read_client_info(*client) : std::nullopt};
}

}  // namespace mcp
