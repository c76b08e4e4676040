#include "json_text/strict_reader.hpp"

#include <exception>
#include <utility>
#include <vector>

#include "json_text/json_quoted.hpp"
#include "json_text/library_message.hpp"
#include "json_text/scanner.hpp"

namespace json_text {

namespace {

using Json = nlohmann::json;

// Builds the tree while the library's parser reads, applying the rules the plain parser does
// not: how a repeated member is treated, and a depth limit checked before a container opens.
class RuleBuilder {
 public:
  using number_integer_t = Json::number_integer_t;
  using number_unsigned_t = Json::number_unsigned_t;
  using number_float_t = Json::number_float_t;
  using string_t = Json::string_t;
  using binary_t = Json::binary_t;

  explicit RuleBuilder(const ReadRules& rules) : rules_(rules) {}

  bool null() { return put(nullptr); }
  bool boolean(bool value) { return put(value); }
  bool number_integer(number_integer_t value) { return put(value); }
  bool number_unsigned(number_unsigned_t value) { return put(value); }
  bool number_float(number_float_t value, const string_t&) { return put(value); }
  bool string(string_t& value) { return put(std::move(value)); }
  bool binary(binary_t& value) { return put(Json::binary(std::move(value))); }

  bool start_object(std::size_t) { return open(Json::value_t::object); }
  bool start_array(std::size_t) { return open(Json::value_t::array); }
  bool end_object() { return close(); }
  bool end_array() { return close(); }

  bool key(string_t& name) {
    auto& members = open_.back()->get_ref<Json::object_t&>();
    // try_emplace leaves `name` untouched when the member exists, so it can still be reported.
    auto [member, inserted] = members.try_emplace(std::move(name));
    if (!inserted && rules_.repeated_member == RepeatedMember::refuse) {
      return fail(ReadFailure::Kind::repeated_member,
                  "duplicate member " + json_quoted(member->first));
    }
    member_slot_ = &member->second;
    return true;
  }

  bool parse_error(std::size_t, const std::string&, const Json::exception& e) {
    return fail(ReadFailure::Kind::syntax, json_library_message(e.what()));
  }

  Json take_root() { return std::move(root_); }
  ReadFailure take_failure() { return std::move(failure_); }

 private:
  Json* place(Json value) {
    if (open_.empty()) {
      root_ = std::move(value);
      return &root_;
    }
    Json& parent = *open_.back();
    if (parent.is_array()) {
      auto& elements = parent.get_ref<Json::array_t&>();
      elements.push_back(std::move(value));
      return &elements.back();
    }
    *member_slot_ = std::move(value);
    return member_slot_;
  }

  bool put(Json value) {
    place(std::move(value));
    return true;
  }

  bool open(Json::value_t type) {
    if (open_.size() == rules_.max_depth) {
      return fail(ReadFailure::Kind::too_deep,
                  "nesting deeper than " + std::to_string(rules_.max_depth) + " levels");
    }
    open_.push_back(place(Json(type)));
    return true;
  }

  bool close() {
    open_.pop_back();
    return true;
  }

  bool fail(ReadFailure::Kind kind, std::string message) {
    failure_ = ReadFailure{kind, std::move(message)};
    return false;
  }

  const ReadRules& rules_;
  Json root_;
  std::vector<Json*> open_;  // the containers not yet closed, outermost first
  Json* member_slot_ = nullptr;
  ReadFailure failure_{ReadFailure::Kind::syntax, {}};
};

}  // namespace

tl::expected<nlohmann::json, ReadFailure> read_json(std::string_view text, const ReadRules& rules) {
  // The fast reader takes every valid text; what it refuses, the library's parser explains.
  if (auto tree = scan_json(text, rules)) {
    return std::move(*tree);
  }
  return read_json_with_library(text, rules);
}

tl::expected<nlohmann::json, ReadFailure> read_json_with_library(std::string_view text,
                                                                 const ReadRules& rules) {
  if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
    return tl::unexpected(
        ReadFailure{ReadFailure::Kind::syntax, "NUL byte at index " + std::to_string(nul)});
  }
  RuleBuilder builder(rules);
  try {
    if (!Json::sax_parse(text.begin(), text.end(), &builder)) {
      return tl::unexpected(builder.take_failure());
    }
  } catch (const std::exception& e) {
    // Only running out of memory gets here; the parser reports everything else to the builder.
    return tl::unexpected(ReadFailure{ReadFailure::Kind::syntax, json_library_message(e.what())});
  }
  return builder.take_root();
}

}  // namespace json_text
