/*
 * Decodes the app's answer line into an McpReply. A fast path scans the object's members without
 * building a tree. When kind's raw text is exactly "structured" and a value member exists, it
 * keeps value's text as the reply. Every other answer is parsed strictly into a tree, and kind is
 * read as a required string and looked up in reply_kinds, whose matching function reads that
 * variant's members. An unknown kind is an error that names it.
 */
#include <optional>
#include <utility>

#include "json_text/scanner.hpp"
#include "mcp_bridge/json_members.hpp"
#include "mcp_bridge/strict_json.hpp"
#include "mcp_bridge/wire_codec.hpp"

namespace mcp_bridge {

namespace {

using namespace json_members;
using Decoded = tl::expected<McpReply, std::string>;

// Each entry must be an object with string uri, name and description. The name and
// pointer-to-member pairs fill the three fields in one loop, which stops at the first missing or
// mistyped member.
tl::expected<ResourceEntry, std::string> decode_entry(Json& entry) {
  if (!entry.is_object()) {
    return tl::unexpected(std::string("must be an object, not ") + entry.type_name());
  }
  ResourceEntry decoded;
  for (auto [name, field] :
       {std::pair{"uri", &ResourceEntry::uri}, std::pair{"name", &ResourceEntry::name},
        std::pair{"description", &ResourceEntry::description}}) {
    auto text = required_string(entry, name);
    if (!text) {
      return tl::unexpected(std::move(text).error());
    }
    decoded.*field = std::move(*text);
  }
  return decoded;
}

Decoded decode_structured(Json& object) {
  return required(object, "value").map([](Json* value) {
    return McpReply{reply::Structured{json_text::CompactJson(*value)}};
  });
}

Decoded decode_text(Json& object) {
  auto message = required_string(object, "message");
  if (!message) {
    return tl::unexpected(std::move(message).error());
  }
  // The message is checked first, so a reply missing both members reports the message.
  return required_bool(object, "isError").map([&](bool is_error) {
    return McpReply{reply::Text{std::move(*message), is_error}};
  });
}

Decoded decode_prompt(Json& object) {
  return required_string(object, "text").map([](std::string text) {
    return McpReply{reply::Prompt{std::move(text)}};
  });
}

Decoded decode_resource(Json& object) {
  auto uri = required_string(object, "uri");
  if (!uri) {
    return tl::unexpected(std::move(uri).error());
  }
  return required_string(object, "text").map([&](std::string text) {
    return McpReply{reply::Resource{std::move(*uri), std::move(text)}};
  });
}

Decoded decode_resource_list(Json& object) {
  auto entries = required(object, "entries");
  if (!entries) {
    return tl::unexpected(std::move(entries).error());
  }
  Json& array = **entries;
  if (!array.is_array()) {
    return tl::unexpected(wrong_type("entries", "an array", array));
  }
  reply::ResourceList list;
  // Reserved from the array's size, so entries are appended without regrowth.
  list.entries.reserve(array.size());
  for (std::size_t i = 0; i < array.size(); ++i) {
    auto entry = decode_entry(array[i]);
    if (!entry) {
      // The index goes into the error: a bad third entry reads "entries[2]: ..." before the
      // entry's own message.
      return tl::unexpected("entries[" + std::to_string(i) + "]: " + std::move(entry).error());
    }
    list.entries.push_back(std::move(*entry));
  }
  return McpReply{std::move(list)};
}

// Shared by notFound and failed, whose only member is the message.
template <class Variant>
Decoded decode_message(Json& object) {
  return required_string(object, "message").map([](std::string message) {
    return McpReply{Variant{std::move(message)}};
  });
}

struct ReplyKind {
  std::string_view tag;
  Decoded (*decode)(Json& object);
};

// Searched in order by exact tag, so a new reply kind needs both an entry here and its decoder.
constexpr ReplyKind reply_kinds[] = {
    {"structured", decode_structured},
    {"text", decode_text},
    {"prompt", decode_prompt},
    {"resource", decode_resource},
    {"resourceList", decode_resource_list},
    {"notFound", decode_message<reply::NotFound>},
    {"failed", decode_message<reply::Failed>},
};

// The common answer, a structured value, is passed on as the text it came in: checked, never
// built into a tree. Nullopt for every other answer.
std::optional<McpReply> structured_as_text(std::string_view text) {
  auto members = scan_strict_object(text);
  if (!members) {
    return std::nullopt;
  }
  const json_text::ScannedMember* kind = nullptr;
  const json_text::ScannedMember* value = nullptr;
  for (const json_text::ScannedMember& member : *members) {
    if (member.name == "kind") {
      kind = &member;
    } else if (member.name == "value") {
      value = &member;
    }
  }
  // A missing member, any other kind, or text that fails the scan leaves the answer to
  // decode_tree, which also produces the error messages.
  if (kind == nullptr || value == nullptr || kind->value != R"("structured")") {
    return std::nullopt;
  }
  return McpReply{
      reply::Structured{json_text::CompactJson::from_checked_text(value->value, value->spaced)}};
}

Decoded decode_tree(std::string_view text) {
  auto tree = parse_strict_object(text, "the answer");
  if (!tree) {
    return tl::unexpected(std::move(tree).error());
  }
  // The whole object is read before the variant is chosen, so "kind" may stand anywhere.
  auto kind = required_string(*tree, "kind");
  if (!kind) {
    return tl::unexpected(std::move(kind).error());
  }
  for (const ReplyKind& candidate : reply_kinds) {
    if (candidate.tag == *kind) {
      return candidate.decode(*tree);
    }
  }
  // The kind is quoted as JSON in the message, so control or odd characters in it stay readable.
  return tl::unexpected("unknown kind " + json_text::json_quoted(*kind));
}

}  // namespace

Decoded decode_reply(std::string_view text) {
  // Tried first because it costs only a scan; on nullopt the same text is parsed again by
  // decode_tree.
  if (auto structured = structured_as_text(text)) {
    return std::move(*structured);
  }
  // Every other answer, and every refusal with its reason, comes from the tree.
  return decode_tree(text);
}

}  // namespace mcp_bridge
