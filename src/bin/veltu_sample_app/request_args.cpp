/*
 * Implements Args. Each accessor looks a member up through find, which treats a null member as
 * absent, and sends a wrong type to fail, which throws BadRequest with the prefix and the member's
 * name. text, array and object also throw when the member is absent, and the optional accessors
 * return nullopt instead.
 */
#include "bin/veltu_sample_app/request_args.hpp"

namespace sample_app {

Args::Args(const Json& object, std::string prefix) : object_(object), prefix_(std::move(prefix)) {
  if (!object_.is_object()) {
    // The trailing dot of the prefix is dropped, so prefix "args." gives "args must be a JSON
    // object".
    throw BadRequest(prefix_.empty()
                         ? "the request must be a JSON object"
                         : prefix_.substr(0, prefix_.size() - 1) + " must be a JSON object");
  }
}

const Json* Args::find(const char* name) const {
  auto it = object_.find(name);
  return it == object_.end() || it->is_null() ? nullptr : &*it;
}

void Args::fail(const char* name, const char* expected) const {
  // With prefix "args." and name "limit" this reads "args.limit must be an integer".
  throw BadRequest(prefix_ + name + " must be " + expected);
}

std::string Args::text(const char* name) const {
  auto value = optional_text(name);
  if (!value) {
    fail(name, "a string");
  }
  return *value;
}

std::optional<std::string> Args::optional_text(const char* name) const {
  const Json* value = find(name);
  if (!value) {
    return std::nullopt;
  }
  if (!value->is_string()) {
    fail(name, "a string");
  }
  return value->get<std::string>();
}

std::optional<std::int64_t> Args::optional_integer(const char* name) const {
  const Json* value = find(name);
  if (!value) {
    return std::nullopt;
  }
  if (value->is_number_unsigned()) {
    // Above the signed range a count only ever means "too many".
    const auto count = value->get<std::uint64_t>();
    // An unsigned value above INT64_MAX is clamped to INT64_MAX, which limit_from then refuses as
    // above 100.
    return count > INT64_MAX ? INT64_MAX : static_cast<std::int64_t>(count);
  }
  // A float such as 2.5 is neither kind of integer, so it falls through to fail.
  if (value->is_number_integer()) {
    return value->get<std::int64_t>();
  }
  fail(name, "an integer");
}

std::optional<bool> Args::optional_flag(const char* name) const {
  const Json* value = find(name);
  if (!value) {
    return std::nullopt;
  }
  if (!value->is_boolean()) {
    fail(name, "true or false");
  }
  return value->get<bool>();
}

const Json& Args::array(const char* name) const {
  const Json* value = find(name);
  if (!value || !value->is_array()) {
    fail(name, "an array");
  }
  return *value;
}

const Json& Args::object(const char* name) const {
  const Json* value = find(name);
  if (!value || !value->is_object()) {
    fail(name, "a JSON object");
  }
  return *value;
}

}  // namespace sample_app
