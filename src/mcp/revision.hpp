#pragma once

#include <span>
#include <string>
#include <string_view>

#include "mcp/json.hpp"

namespace mcp {

// How a revision is reached.
enum class Negotiation {
  // An initialize request asking for a version older than any offered one gets that version
  // back as sent; these rules serve it.
  echoed,
  // An initialize request may negotiate it.
  offered,
  // Named by each request in its own metadata, with no handshake.
  stateless,
};

enum class ArgumentErrors { protocol_error, tool_error };
enum class TaskMember { refused, ignored };
enum class UnreadableId { null, omitted };

// One protocol revision: everything in which its answers differ from another's. The session
// applies these to every result and error; handlers never see them.
struct Revision {
  std::string_view version;
  Negotiation negotiation;
  // Structured tool output: whether a value that is not an object may go there (else it goes as
  // text alone), and whether the value is also given as a text item, for clients that read only
  // the content.
  bool structured_non_objects;
  bool structured_text_copy;
  // Tool arguments that do not decode: a protocol error, or a tool result the model can read.
  ArgumentErrors argument_errors;
  // A "task" member in tools/call params.
  TaskMember task_member;
  // Results carry "resultType", the server's identity in "_meta" and the caching hints.
  bool result_envelope;
  int missing_resource_code;
  // The id of an answer to a line whose id cannot be read.
  UnreadableId unreadable_id;
};

// Every revision this server speaks, oldest first.
std::span<const Revision> revisions();

// Every version string of revisions(), oldest first.
std::span<const std::string_view> supported_protocol_versions();

// The versions of the stateless revisions, oldest first, as a JSON array.
Json stateless_versions();

// The stateless revision named `version`, or null.
const Revision* stateless_revision(std::string_view version);

// The newest revision an initialize request can negotiate, whose rules apply before any.
const Revision& newest_offered_revision();

// What an initialize request negotiates: the newest offered revision that sorts byte-wise (a
// prefix first) at or before the client's version; a version older than every offered one comes
// back as sent, served by the rules of the newest revision before it (or the oldest). Versions
// are compared, never looked up, so any later string gets the newest offered revision.
struct Negotiated {
  std::string version;
  const Revision* rules;
};
Negotiated negotiate(const Json& initialize_params);

}  // namespace mcp
