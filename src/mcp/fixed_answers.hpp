#pragma once

#include <optional>
#include <string>
#include <vector>

#include "mcp/json.hpp"
#include "mcp/method_table.hpp"
#include "mcp/result.hpp"
#include "mcp/revision.hpp"
#include "mcp/server_handler.hpp"

namespace mcp {

// The answers of the methods whose answer never changes, each serialised once per revision at
// its first use; every answer after that is its id spliced into the text. Used on the session's
// loop only.
class FixedAnswers {
 public:
  explicit FixedAnswers(const ServerHandler& handler);

  // The answer line to request `id` of `method`, which must have a fixed answer.
  std::string line(const Json& id, const MethodInfo& method, const Revision& revision);

 private:
  const ServerHandler& handler_;
  // Indexed by method, then revision.
  std::vector<std::optional<Result<std::string>>> texts_;
};

}  // namespace mcp
