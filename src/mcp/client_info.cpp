#include "mcp/client_info.hpp"

namespace mcp {
namespace {

const Json* string_member(const Json& object, const char* name) {
  auto found = object.find(name);
  return found != object.end() && found->is_string() ? &*found : nullptr;
}

}  // namespace

std::optional<ClientInfo> read_client_info(const Json& implementation) {
  if (!implementation.is_object()) {
    return std::nullopt;
  }
  const Json* name = string_member(implementation, "name");
  if (name == nullptr) {
    return std::nullopt;
  }
  ClientInfo info{name->get<std::string>(), std::nullopt};
  if (const Json* version = string_member(implementation, "version")) {
    info.version = version->get<std::string>();
  }
  return info;
}

}  // namespace mcp
