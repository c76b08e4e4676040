/*
 * Caches, for each method and revision pair, either the dumped text of the shaped result or the
 * shaped error, filled by the first call to line for that pair. The slot index comes from the
 * positions of `method` and `revision` in methods() and revisions(), so both references must point
 * into those arrays.
 */
#include "mcp/fixed_answers.hpp"

#include <utility>

#include "mcp/answer.hpp"

namespace mcp {

FixedAnswers::FixedAnswers(const ServerHandler& handler)
    : handler_(handler), texts_(methods().size() * revisions().size()) {}

std::string FixedAnswers::line(const Json& id, const MethodInfo& method, const Revision& revision) {
  // For example, with three revisions, method 2 and revision 1 give slot 2 * 3 + 1 = 7.
  const auto index = static_cast<std::size_t>(&method - methods().data()) * revisions().size() +
                     static_cast<std::size_t>(&revision - revisions().data());
  std::optional<Result<std::string>>& text = texts_[index];
  if (!text) {
    Result<Json> answer = method.fixed(handler_);
    if (answer) {
      text.emplace(shape_result(revision, std::move(*answer), handler_.description().server_info,
                                method.cache)
                       .tree()
                       .dump());
    } else {
      text.emplace(tl::unexpected(shape_error(revision, std::move(answer.error()))));
    }
  }
  return *text ? spliced_success_line(id, **text) : error_line(id, text->error());
}

}  // namespace mcp
