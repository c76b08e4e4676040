/*
 * Renders an McpReply variant as one line of record-style text. render_reply visits the variant
 * with Renderer, and each of its overloads opens a RecordWriter named after the alternative, adds
 * that alternative's fields and closes it. Every writer appends straight into the one output
 * string, so text comes out in call order and close has to come last. String members pass through
 * json_quoted; the Structured JSON text, the is_error flag and the nested entry list go in as they
 * are. A ResourceList nests its entries as a bracketed, comma-separated list of ResourceEntry
 * records.
 */
#include "mcp_server/reply_rendering.hpp"

#include <string_view>
#include <variant>

#include "json_text/json_quoted.hpp"

namespace mcp_server {
namespace {

namespace reply = mcp_bridge::reply;

// Writes `Name { field: value, ... }`, each value already rendered.
class RecordWriter {
 public:
  // The name and the opening brace are written at construction, before any field.
  explicit RecordWriter(std::string& out, std::string_view name) : out_(out) {
    out_.append(name).append(" {");
  }
  RecordWriter& field(std::string_view name, std::string_view rendered_value) {
    // The first field gets a single space and each later one ", ", so fields a and b render as
    // `Name { a: 1, b: 2 }` after close.
    out_.append(first_ ? " " : ", ").append(name).append(": ").append(rendered_value);
    first_ = false;
    return *this;
  }
  RecordWriter& text(std::string_view name, std::string_view value) {
    return field(name, json_text::json_quoted(value));
  }
  // Must be the last call on a writer; a record with no fields comes out as `Name { }`.
  void close() { out_.append(" }"); }

 private:
  std::string& out_;
  bool first_ = true;
};

void render_entry(std::string& out, const mcp_bridge::ResourceEntry& entry) {
  RecordWriter(out, "ResourceEntry")
      .text("uri", entry.uri)
      .text("name", entry.name)
      .text("description", entry.description)
      .close();
}

// Two entries give `[ResourceEntry { ... }, ResourceEntry { ... }]`, and an empty vector gives
// `[]`.
std::string render_entries(const std::vector<mcp_bridge::ResourceEntry>& entries) {
  std::string list = "[";
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (i > 0) {
      list.append(", ");
    }
    render_entry(list, entries[i]);
  }
  list.append("]");
  return list;
}

struct Renderer {
  std::string& out;

  void operator()(const reply::Structured& r) const {
    // The value's JSON text is inserted unquoted, so it appears as JSON inside the record.
    RecordWriter(out, "Structured").field("value", r.value.text()).close();
  }
  // is_error is written as a bare true or false, not as a quoted string.
  void operator()(const reply::Text& r) const {
    RecordWriter(out, "Text")
        .text("message", r.message)
        .field("is_error", r.is_error ? "true" : "false")
        .close();
  }
  void operator()(const reply::Prompt& r) const {
    RecordWriter(out, "Prompt").text("text", r.text).close();
  }
  void operator()(const reply::Resource& r) const {
    RecordWriter(out, "Resource").text("uri", r.uri).text("text", r.text).close();
  }
  void operator()(const reply::ResourceList& r) const {
    RecordWriter(out, "ResourceList").field("entries", render_entries(r.entries)).close();
  }
  void operator()(const reply::NotFound& r) const {
    RecordWriter(out, "NotFound").text("message", r.message).close();
  }
  void operator()(const reply::Failed& r) const {
    RecordWriter(out, "Failed").text("message", r.message).close();
  }
};

}  // namespace

// Renderer holds a reference to out, so whichever overload runs writes into this string.
std::string render_reply(const mcp_bridge::McpReply& reply) {
  std::string out;
  std::visit(Renderer{out}, reply);
  return out;
}

}  // namespace mcp_server
