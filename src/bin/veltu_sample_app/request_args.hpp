#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <stdexcept>
#include <string>

namespace sample_app {

using Json = nlohmann::json;

// A request whose shape does not fit; answered as a "failed" reply with this message.
struct BadRequest : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Typed access to the members of a request object. An optional member may be absent or null;
// a member of the wrong JSON type throws BadRequest naming it.
class Args {
 public:
  // `object` must outlive the Args; `prefix` names it in messages ("args.", "").
  Args(const Json& object, std::string prefix);

  std::string text(const char* name) const;
  std::optional<std::string> optional_text(const char* name) const;
  std::optional<std::int64_t> optional_integer(const char* name) const;
  std::optional<bool> optional_flag(const char* name) const;
  const Json& array(const char* name) const;
  const Json& object(const char* name) const;

 private:
  const Json* find(const char* name) const;
  [[noreturn]] void fail(const char* name, const char* expected) const;

  const Json& object_;
  std::string prefix_;
};

}  // namespace sample_app
