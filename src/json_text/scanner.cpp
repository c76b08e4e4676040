#include "json_text/scanner.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <forward_list>

#include "json_text/string_bytes.hpp"
#include "json_text/utf8.hpp"

namespace json_text {

namespace {

using Json = nlohmann::json;

bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') {
    return c - '0';
  }
  if (c >= 'a' && c <= 'f') {
    return c - 'a' + 10;
  }
  if (c >= 'A' && c <= 'F') {
    return c - 'A' + 10;
  }
  return -1;
}

// A recursive-descent reading of the JSON grammar as the library reads it, with the rules'
// depth limit and repeated-member check, building a tree where one is asked for. A refusal is
// only a no: the library's reader explains it.
class Scanner {
 public:
  Scanner(std::string_view text, const ReadRules& rules)
      : at_(text.data()), end_(text.data() + text.size()), rules_(rules) {
    if (rules.repeated_member == RepeatedMember::refuse) {
      keys_.reserve(32);  // one allocation for the names of most texts
    }
  }

  std::optional<Json> whole_value() {
    skip_bom();
    skip_space();
    Json tree;
    if (!value(&tree)) {
      return std::nullopt;
    }
    skip_space();
    if (at_ != end_) {
      return std::nullopt;
    }
    return tree;
  }

  std::optional<std::vector<ScannedMember>> object_members(MemberTrees trees) {
    skip_bom();
    skip_space();
    if (!take('{')) {
      return std::nullopt;
    }
    std::vector<ScannedMember> members;
    members.reserve(4);  // the members of a message or an answer, in one allocation
    if (!open()) {
      return std::nullopt;
    }
    const std::size_t first_key = keys_.size();
    const bool read = items('}', [&] {
      std::string name;
      if (!key(&name)) {
        return false;
      }
      skip_space();
      const char* value_start = at_;
      const std::size_t spaces_before = spaces_;
      Json tree;
      if (!value(trees == MemberTrees::built ? &tree : nullptr)) {
        return false;
      }
      members.push_back({std::move(name), std::string_view(value_start, at_ - value_start),
                         spaces_ != spaces_before, std::move(tree)});
      return true;
    });
    if (!read || !close_object(first_key)) {
      return std::nullopt;
    }
    skip_space();
    if (at_ != end_) {
      return std::nullopt;
    }
    return members;
  }

 private:
  // Items separated by commas up to `close`, each read by `item` from its first token.
  template <class Item>
  bool items(char close, Item item) {
    skip_space();
    if (take(close)) {
      return true;
    }
    do {
      skip_space();
      if (!item()) {
        return false;
      }
      skip_space();
    } while (take(','));
    return take(close);
  }

  // The library's reader passes over a byte order mark at the start.
  void skip_bom() { (void)literal("\xEF\xBB\xBF"); }

  bool take(char c) {
    if (at_ != end_ && *at_ == c) {
      ++at_;
      return true;
    }
    return false;
  }

  void skip_space() {
    // Most texts are compact: every byte of white space is below '!', a token's first is not.
    if (at_ != end_ && static_cast<unsigned char>(*at_) > ' ') {
      return;
    }
    const char* start = at_;
    while (at_ != end_ && (*at_ == ' ' || *at_ == '\n' || *at_ == '\r' || *at_ == '\t')) {
      ++at_;
    }
    if (at_ != start) {
      ++spaces_;
    }
  }

  bool open() {
    if (depth_ == rules_.max_depth) {
      return false;
    }
    ++depth_;
    return true;
  }

  // One value; built into `out` unless it is null.
  bool value(Json* out = nullptr) {
    if (at_ == end_) {
      return false;
    }
    switch (*at_) {
      case '{':
        ++at_;
        return object(out);
      case '[':
        ++at_;
        return array(out);
      case '"': {
        ++at_;
        if (out == nullptr) {
          return string(nullptr);
        }
        std::string text;
        if (!string(&text)) {
          return false;
        }
        *out = std::move(text);
        return true;
      }
      case 't':
        return literal("true", out, true);
      case 'f':
        return literal("false", out, false);
      case 'n':
        return literal("null", out, nullptr);
      default:
        return number(out);
    }
  }

  // One level deeper; `out`, when given, becomes an empty container whose contents are given.
  template <class Contents>
  bool open(Json* out, Contents*& contents) {
    if (!open()) {
      return false;
    }
    if (out != nullptr) {
      *out = Contents{};
      contents = &out->get_ref<Contents&>();
    }
    return true;
  }

  bool object(Json* out) {
    Json::object_t* members = nullptr;
    if (!open(out, members)) {
      return false;
    }
    const std::size_t first_key = keys_.size();
    std::string name;
    return items('}',
                 [&] {
                   if (!key(members != nullptr ? &name : nullptr)) {
                     return false;
                   }
                   skip_space();
                   // A repeated name, where allowed, keeps its last value.
                   Json* slot = members != nullptr ? &(*members)[std::move(name)] : nullptr;
                   name.clear();
                   return value(slot);
                 }) &&
           close_object(first_key);
  }

  bool array(Json* out) {
    Json::array_t* elements = nullptr;
    if (!open(out, elements)) {
      return false;
    }
    if (!items(']',
               [&] { return value(elements != nullptr ? &elements->emplace_back() : nullptr); })) {
      return false;
    }
    --depth_;
    return true;
  }

  // A member name and its colon. The name is kept, decoded, for the repeated-member check and
  // for the caller when `name` is given. Inlined where it is read: names are the commonest token.
  [[gnu::always_inline]] bool key(std::string* name) {
    if (!take('"')) {
      return false;
    }
    const char* start = at_;
    escaped_ = false;
    if (!string(name)) {
      return false;
    }
    if (rules_.repeated_member == RepeatedMember::refuse) {
      const std::string_view written(start, at_ - 1 - start);
      if (!escaped_) {
        keys_.push_back(written);  // as written is as decoded
      } else {
        // Rare: the quoted name, checked just now, decoded by the library.
        const std::string_view quoted(start - 1, written.size() + 2);
        keys_.push_back(
            decoded_keys_.emplace_front(nlohmann::json::parse(quoted).get<std::string>()));
      }
    }
    skip_space();
    return take(':');
  }

  bool close_object(std::size_t first_key) {
    --depth_;
    if (rules_.repeated_member != RepeatedMember::refuse) {
      return true;
    }
    const auto first = keys_.begin() + static_cast<std::ptrdiff_t>(first_key);
    bool repeated = false;
    // Names of one object mostly differ in length, which each comparison looks at first: up to
    // a few dozen members, comparing every pair is cheaper than sorting.
    if (keys_.end() - first <= 24) {
      for (auto key = first; key != keys_.end() && !repeated; ++key) {
        repeated = std::find(key + 1, keys_.end(), *key) != keys_.end();
      }
    } else {
      std::sort(first, keys_.end());
      repeated = std::adjacent_find(first, keys_.end()) != keys_.end();
    }
    keys_.erase(first, keys_.end());
    return !repeated;
  }

  // After the opening quote; on success after the closing one. Decodes into `out` if given.
  // A string of plain ASCII, nearly every one, is read here; escapes and other text apart.
  bool string(std::string* out) {
    const char* run = at_;
    at_ = skip_plain_ascii_bytes(at_, end_);
    if (at_ != end_ && *at_ == '"') {
      if (out != nullptr) {
        out->append(run, at_);
      }
      ++at_;
      return true;
    }
    return rest_of_string(run, out);
  }

  // From `run`, the start of the string's plain text not yet taken, to the stop `at_` found.
  // Text beyond ASCII is checked here, sequence by sequence: outside strings the grammar takes
  // no byte above 0x7F, so no other check of the whole text is needed.
  [[gnu::noinline]] bool rest_of_string(const char* run, std::string* out) {
    for (;;) {
      if (at_ == end_) {
        return false;
      }
      if (static_cast<unsigned char>(*at_) >= 0x80) {
        const std::size_t length =
            utf8_sequence_length(std::string_view(at_, static_cast<std::size_t>(end_ - at_)));
        if (length == 0) {
          return false;
        }
        at_ = skip_plain_ascii_bytes(at_ + length, end_);
        continue;
      }
      if (static_cast<unsigned char>(*at_) < 0x20) {
        return false;
      }
      if (out != nullptr) {
        out->append(run, at_);
      }
      if (*at_ == '"') {
        ++at_;
        return true;
      }
      ++at_;  // the backslash
      escaped_ = true;
      if (!escape(out)) {
        return false;
      }
      run = at_;
      at_ = skip_plain_ascii_bytes(at_, end_);
    }
  }

  bool escape(std::string* out) {
    if (at_ == end_) {
      return false;
    }
    const char c = *at_++;
    char plain = 0;
    switch (c) {
      case '"':
      case '\\':
      case '/':
        plain = c;
        break;
      case 'b':
        plain = '\b';
        break;
      case 'f':
        plain = '\f';
        break;
      case 'n':
        plain = '\n';
        break;
      case 'r':
        plain = '\r';
        break;
      case 't':
        plain = '\t';
        break;
      case 'u':
        return unicode_escape(out);
      default:
        return false;
    }
    if (out != nullptr) {
      out->push_back(plain);
    }
    return true;
  }

  bool hex4(std::uint32_t* unit) {
    if (end_ - at_ < 4) {
      return false;
    }
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      const int digit = hex_value(*at_++);
      if (digit < 0) {
        return false;
      }
      value = value * 16 + static_cast<std::uint32_t>(digit);
    }
    *unit = value;
    return true;
  }

  // After "\u": one code unit, or a high and a low surrogate escaped one after the other.
  bool unicode_escape(std::string* out) {
    std::uint32_t code = 0;
    if (!hex4(&code)) {
      return false;
    }
    if (code >= 0xDC00 && code <= 0xDFFF) {
      return false;
    }
    if (code >= 0xD800 && code <= 0xDBFF) {
      std::uint32_t low = 0;
      if (!take('\\') || !take('u') || !hex4(&low) || low < 0xDC00 || low > 0xDFFF) {
        return false;
      }
      code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
    }
    if (out != nullptr) {
      append_utf8(*out, code);
    }
    return true;
  }

  static void append_utf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }

  bool literal(std::string_view word) {
    if (static_cast<std::size_t>(end_ - at_) < word.size() ||
        std::string_view(at_, word.size()) != word) {
      return false;
    }
    at_ += word.size();
    return true;
  }

  bool literal(std::string_view word, Json* out, Json value) {
    if (!literal(word)) {
      return false;
    }
    if (out != nullptr) {
      *out = std::move(value);
    }
    return true;
  }

  bool digits() {
    const char* start = at_;
    while (at_ != end_ && is_digit(*at_)) {
      ++at_;
    }
    return at_ != start;
  }

  // -?(0|[1-9][0-9]*)(\.[0-9]+)?([eE][+-]?[0-9]+)?, and within a double's range as the library
  // reads it.
  bool number(Json* out) {
    const char* start = at_;
    bool exponent = false;
    take('-');
    if (take('0')) {
      // no further integer digits after a leading zero: the next token check refuses them
    } else if (at_ == end_ || *at_ < '1' || *at_ > '9' || !digits()) {
      return false;
    }
    const bool fraction = take('.');
    if (fraction && !digits()) {
      return false;
    }
    if (take('e') || take('E')) {
      exponent = true;
      if (!take('+')) {
        take('-');
      }
      if (!digits()) {
        return false;
      }
    }
    // Only an exponent or some three hundred digits can reach beyond a double.
    if (exponent || at_ - start >= 300) {
      if (!std::isfinite(std::strtod(std::string(start, at_).c_str(), nullptr))) {
        return false;
      }
    }
    if (out != nullptr) {
      *out = number_value(std::string_view(start, static_cast<std::size_t>(at_ - start)),
                          !fraction && !exponent);
    }
    return true;
  }

  // Integer or floating, signed or not, as the library reads the number. An integer of up to 18
  // digits (every id a client sends) fits either type and is read here; the rest by the library.
  static Json number_value(std::string_view text, bool integer) {
    const bool negative = text.front() == '-';
    const std::string_view digits = text.substr(negative ? 1 : 0);
    if (!integer || digits.size() > 18) {
      return Json::parse(text);
    }
    std::int64_t magnitude = 0;
    for (const char digit : digits) {
      magnitude = magnitude * 10 + (digit - '0');
    }
    if (negative) {
      return Json(static_cast<Json::number_integer_t>(-magnitude));
    }
    return Json(static_cast<Json::number_unsigned_t>(magnitude));
  }

  const char* at_;
  const char* end_;
  const ReadRules& rules_;
  std::size_t depth_ = 0;
  std::size_t spaces_ = 0;  // runs of white space passed over so far
  bool escaped_ = false;    // the last string read held an escape
  // The names of the objects being read, innermost last; only under RepeatedMember::refuse.
  std::vector<std::string_view> keys_;
  std::forward_list<std::string> decoded_keys_;  // the names written with escapes, decoded
};

}  // namespace

std::optional<nlohmann::json> scan_json(std::string_view text, const ReadRules& rules) {
  return Scanner(text, rules).whole_value();
}

std::optional<std::vector<ScannedMember>> scan_object(std::string_view text, const ReadRules& rules,
                                                      MemberTrees trees) {
  return Scanner(text, rules).object_members(trees);
}

}  // namespace json_text
