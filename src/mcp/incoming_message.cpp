/*
 * Turns one input line into a Request, Notification, Response or Invalid, and builds the error
 * answers for lines that are not messages. classify_line skips blank lines, then lets the scanner
 * read a top-level object member by member. classify_members takes the last "id", "jsonrpc",
 * "method" and "params" members and checks them in that order. Only when the scanner refuses the
 * line does the full reader run, to tell a parse error (-32700) from valid JSON that is not an
 * object (-32600). Invalid::answer and Invalid::line write an id that cannot be read as null or
 * leave it out.
 */
#include "mcp/incoming_message.hpp"

#include <utility>
#include <vector>

#include "json_text/scanner.hpp"
#include "json_text/strict_reader.hpp"
#include "mcp/answer.hpp"
#include "mcp/json_rpc_error.hpp"

namespace mcp {
namespace {

constexpr std::size_t max_detail_bytes = 200;

Invalid parse_error(std::string detail) {
  return Invalid{std::nullopt, JsonRpcError{error_code::parse_error,
                                            "Parse error: " + std::move(detail), std::nullopt}};
}

Invalid invalid_request(std::optional<Json> id, const char* reason) {
  return Invalid{std::move(id),
                 JsonRpcError{error_code::invalid_request,
                              std::string("Invalid Request: ") + reason, std::nullopt}};
}

// The reader's detail can quote a long stretch of the input; it is cut short.
std::string cut_detail(std::string_view text) {
  // substr stops at the end of the text, so a short detail is kept whole; a 500-byte detail
  // becomes its first 200 bytes plus "...".
  std::string detail(text.substr(0, max_detail_bytes));
  if (text.size() > max_detail_bytes) {
    detail += "...";
  }
  return detail;
}

bool blank(std::string_view line) {
  // An empty line also gives npos, so it counts as blank like one of spaces, tabs and carriage
  // returns.
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// The value of the last member named `name`, or null.
Json* last_member(std::vector<json_text::ScannedMember>& members, std::string_view name) {
  // Searching from the back makes the last of repeated members win, matching the keep_last read
  // rule.
  for (auto member = members.rbegin(); member != members.rend(); ++member) {
    if (member->name == name) {
      return &member->tree;
    }
  }
  return nullptr;
}

Incoming classify_members(std::vector<json_text::ScannedMember>& message) {
  Json* id = last_member(message, "id");
  const bool has_id = id != nullptr;
  // Only a string or number id is echoed in answers; the value is moved out here, and later steps
  // use only the two flags.
  const bool valid_id = has_id && (id->is_string() || id->is_number());
  std::optional<Json> echoed_id = valid_id ? std::optional(std::move(*id)) : std::nullopt;

  Json* version = last_member(message, "jsonrpc");
  // The version is checked before anything else, yet the refusal still carries a readable id.
  if (version == nullptr || *version != "2.0") {
    return invalid_request(std::move(echoed_id), "\"jsonrpc\" is not \"2.0\"");
  }

  Json* method = last_member(message, "method");
  if (method == nullptr) {
    // With no method, a result or error member makes a response; its id falls back to null when
    // absent or not a string or number.
    if (last_member(message, "result") != nullptr || last_member(message, "error") != nullptr) {
      return Response{std::move(echoed_id).value_or(nullptr)};
    }
    return invalid_request(std::move(echoed_id),
                           "neither a request, a notification nor a response");
  }
  if (!method->is_string()) {
    return invalid_request(std::move(echoed_id), "\"method\" is not a string");
  }
  Json params;
  if (Json* found = last_member(message, "params")) {
    // A null params is kept as given; a number, string or boolean is refused.
    if (!found->is_object() && !found->is_array() && !found->is_null()) {
      return invalid_request(std::move(echoed_id), "\"params\" is neither an object nor an array");
    }
    params = std::move(*found);
  }
  std::string name = std::move(method->get_ref<std::string&>());
  // The presence of "id", not its value, makes a request: a message with "id":true is refused with
  // -32600 and no id, not treated as a notification.
  if (!has_id) {
    return Notification{std::move(name), std::move(params)};
  }
  if (!valid_id) {
    return invalid_request(std::nullopt, "\"id\" is neither a string nor a number");
  }
  return Request{*std::move(echoed_id), std::move(name), std::move(params)};
}

}  // namespace

std::optional<Incoming> classify_line(std::string_view line, int max_depth) {
  if (blank(line)) {
    return std::nullopt;
  }
  // A member named twice keeps its last value, as clients have always seen it.
  const json_text::ReadRules rules{static_cast<std::size_t>(max_depth),
                                   json_text::RepeatedMember::keep_last};
  // A message's members are read one by one, with no tree for the message itself.
  if (auto members = json_text::scan_object(line, rules, json_text::MemberTrees::built)) {
    return classify_members(*members);
  }
  // Not an object the scanner takes: the reader says what is wrong, if anything is.
  auto message = json_text::read_json(line, rules);
  // The reader runs only on lines the scanner refused; its failure becomes a parse error quoting
  // its message, cut to 200 bytes.
  if (!message) {
    return parse_error(cut_detail(message.error().message));
  }
  // Well-formed JSON the scanner refused, such as an array or a number, is valid JSON but no
  // message.
  return invalid_request(std::nullopt, "not a JSON object");
}

Json Invalid::answer(UnreadableId unreadable) const {
  if (id) {
    return error_answer(*id, error);
  }
  // Without an id the answer is built with null, then the member is erased when unreadable ids are
  // to be left out.
  Json answer = error_answer(nullptr, error);
  if (unreadable == UnreadableId::omitted) {
    answer.erase("id");
  }
  return answer;
}

std::string Invalid::line(UnreadableId unreadable) const {
  if (id) {
    return error_line(*id, error);
  }
  return unreadable == UnreadableId::omitted ? error_line_without_id(error)
                                             : error_line(nullptr, error);
}

// The line was never read, so the answer has no id.
Invalid oversized_line(std::size_t max_line_bytes) {
  return parse_error("line longer than " + std::to_string(max_line_bytes) + " bytes");
}

}  // namespace mcp
