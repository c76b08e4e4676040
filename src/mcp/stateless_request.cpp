/*
 * Reads a message's revision and client from params._meta so that it can be served without a
 * handshake. names_revision only checks that the version key is present, while stateless_context
 * also needs a string that stateless_revision knows; anything else becomes an
 * unsupported-protocol-version error that carries the requested and supported versions.
 */
#include "mcp/stateless_request.hpp"

#include "mcp/revision.hpp"

namespace mcp {
namespace {

// Null when params is not an object, when it has no object _meta, or when _meta lacks the key; a
// key present with a null value still yields a pointer.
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
  return JsonRpcError{
      error_code::unsupported_protocol_version, "Unsupported protocol version",
      Json{{"requested", std::move(requested)}, {"supported", stateless_versions()}}};
}

}  // namespace

bool names_revision(const Json& params) {
  return meta_member(params, protocol_version_key) != nullptr;
}

Result<RequestContext> stateless_context(const Json& params) {
  const Json* version = meta_member(params, protocol_version_key);
  if (version == nullptr || !version->is_string()) {
    // Only a string can name a revision; anything else is reported as it came.
    return tl::unexpected(unsupported_version(
        version ? version->dump(-1, ' ', false, Json::error_handler_t::replace) : std::string()));
  }
  const Revision* revision = stateless_revision(version->get_ref<const std::string&>());
  if (revision == nullptr) {
    return tl::unexpected(unsupported_version(version->get<std::string>()));
  }
  const Json* client = meta_member(params, client_info_key);
  return RequestContext{revision,
                        Requester{false, client ? read_client_info(*client) : std::nullopt}};
}

}  // namespace mcp
