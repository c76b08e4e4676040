/*
 * Builds the server's tool list, where each entry pairs a descriptor (name, description, JSON
 * input schema and behaviour hints) with the function that runs the call. Three builders fill the
 * handler in different ways: forwarded uses the generic forwarder for the record, with_record uses
 * run_with_record bound to a tool-specific method, and without_arguments uses the method itself
 * with one shared empty-object schema. All three go through entry, so every tool gets task support
 * forbidden, and hints sets open_world to false for all of them. The finished entries are then
 * moved into the catalogue in the order written.
 */
#include "mcp_server/catalogue.hpp"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "mcp_server/action_points.hpp"
#include "mcp_server/forward.hpp"
#include "mcp_server/imports.hpp"
#include "mcp_server/open_meeting.hpp"
#include "mcp_server/reads.hpp"
#include "mcp_server/record_codec.hpp"
#include "mcp_server/tool_arguments.hpp"
#include "mcp_server/writes.hpp"

namespace mcp_server {
namespace {

// Three flags per tool, with idempotent allowed to stay unset, as for create-action-point and
// import-file, so no claim is made either way. For example, hints(false, true, true) marks
// update-summary as a destructive write that can be repeated with the same effect.
mcp::ToolAnnotations hints(bool read_only, bool destructive, std::optional<bool> idempotent) {
  return {.read_only = read_only,
          .destructive = destructive,
          .idempotent = idempotent,
          .open_world = false};
}

// Used by the six forwarded read tools and by get-open-meeting: not destructive, and idempotent
// left unset.
const mcp::ToolAnnotations read_only = hints(true, false, std::nullopt);

using ToolEntry = ToolCatalogue::Entry;

// Copies the views into owned strings, so names and descriptions may come from temporaries. The
// schema pointer is moved in, so the Json tree itself is shared rather than duplicated.
ToolEntry entry(std::string_view name, mcp::ToolAnnotations annotations,
                std::string_view description, std::shared_ptr<const Json> input_schema,
                ToolHandler handler) {
  // Task-based execution is refused for every tool built here.
  return {.descriptor = {.name = std::string(name),
                         .description = std::string(description),
                         .input_schema = std::move(input_schema),
                         .annotations = annotations,
                         .task_support = mcp::TaskSupport::forbidden},
          .handler = std::move(handler)};
}

// A tool whose record goes to the app as it is, under the tool's listed name.
template <class Record>
ToolEntry forwarded(std::string_view name, mcp::ToolAnnotations annotations,
                    std::string_view description) {
  // The schema and handler depend only on the record type. So add-meeting-tag and
  // remove-meeting-tag, both using MeetingTagArgs, share one schema and one forward_tool
  // instantiation, and only the descriptor's name tells them apart.
  return entry(name, annotations, description, record_schema<Record>(), &forward_tool<Record>);
}

// A tool with a method of its own that takes the decoded record.
template <class Record, asio::awaitable<ToolOutcome> (*Method)(CallContext, Record)>
ToolEntry with_record(std::string_view name, mcp::ToolAnnotations annotations,
                      std::string_view description) {
  // The handler is run_with_record instantiated with both the record type and the method pointer.
  // The method is therefore fixed at compile time, and the handler captures no state.
  return entry(name, annotations, description, record_schema<Record>(),
               &run_with_record<Record, Method>);
}

// Built once on first use, since function-local statics initialise once even across threads, and
// reused by each without_arguments entry. It is returned by reference, so entry's by-value
// parameter takes its own counted copy.
const std::shared_ptr<const Json>& no_arguments_schema() {
  static const std::shared_ptr<const Json> schema =
      std::make_shared<const Json>(Json{{"properties", Json::object()}, {"type", "object"}});
  return schema;
}

// The method is a template argument so it can be passed straight through as the handler. It
// receives no decoded record; its parameters are a string and the raw Json.
template <asio::awaitable<ToolOutcome> (*Method)(CallContext, std::string, Json)>
ToolEntry without_arguments(std::string_view name, mcp::ToolAnnotations annotations,
                            std::string_view description) {
  return entry(name, annotations, description, no_arguments_schema(), Method);
}

}  // namespace

// One line per tool: its name, its record (and so its schema), its hints, its description and
// its handler.
ToolCatalogue build_catalogue() {
  // An array of finished entries. Braced initialisation evaluates each builder call in the order
  // written, before anything enters the catalogue.
  ToolEntry lines[] = {
      forwarded<SearchTranscriptsArgs>(
          "search-transcripts", read_only,
          "Full-text search across all meeting transcripts using FTS5 with BM25 ranking. Returns "
          "matching segments with speaker labels, timestamps, and surrounding context."),
      forwarded<ListMeetingsArgs>(
          "list-meetings", read_only,
          "List and search meetings by title, date range, or state. Returns meeting metadata "
          "including duration, current state, and user-applied tags (workflow markers such as "
          "\"reviewed\" or \"ingested\")."),
      forwarded<GetMeetingArgs>(
          "get-meeting", read_only,
          "Get detailed metadata for a single meeting including segment count, speaker count, word "
          "count, speaker list, and user-applied tags. Does NOT include full transcript; use "
          "get-transcript for that."),
      forwarded<GetTranscriptArgs>(
          "get-transcript", read_only,
          "Returns a meeting's transcript as formatted text alongside a `latestSegmentAt` "
          "watermark (ISO 8601, millisecond precision). To follow a live meeting, call repeatedly "
          "and pass the previous response's `latestSegmentAt` back as `since` on the next call to "
          "receive only what's been added since then. An empty `transcript` means no new content "
          "has arrived yet; poll again later."),
      forwarded<GetSummaryArgs>(
          "get-summary", read_only,
          "Returns the stored LLM-generated summary for a meeting (the same notes the user sees in "
          "the veltu UI). If no summary has been persisted yet, `status` is `not_generated` and "
          "`summary` is null."),
      forwarded<ListActionPointsArgs>(
          "list-action-points", read_only,
          "Returns the action points / to-dos stored against a meeting. Each item carries "
          "description, status (suggested/open/done), and the resolved assignee speaker (when the "
          "LLM's named owner matched a participant on the call). Items are ordered suggested → "
          "open → done, then by creation time within each tier."),
      forwarded<CreateActionPointArgs>(
          "create-action-point", hints(false, false, std::nullopt),
          "Create a new action point on a meeting. Use this to capture a to-do that the LLM didn't "
          "surface or that you want to add by hand. Returns the created record."),
      forwarded<UpdateActionPointArgs>("update-action-point", hints(false, true, std::nullopt),
                                       "Patch an existing action point. Any field you omit is left "
                                       "unchanged. To drop an assignee, pass "
                                       "`clear_assignee=true`. Returns the updated record."),
      forwarded<DeleteActionPointArgs>("delete-action-point", hints(false, true, std::nullopt),
                                       "Permanently remove an action point. Cannot be undone."),
      forwarded<UpdateSummaryArgs>(
          "update-summary", hints(false, true, true),
          "Replace the stored markdown notes for a meeting. The meeting must already have a notes "
          "summary; generate one in the desktop app first if none exists. Returns the updated "
          "content."),
      forwarded<UpdateMeetingTitleArgs>(
          "update-meeting-title", hints(false, true, true),
          "Replace a meeting's title. Trimmed, must be non-empty. Returns the new title. The "
          "desktop's auto-export filename-rename hook does not fire for MCP writes."),
      forwarded<MeetingTagArgs>(
          "add-meeting-tag", hints(false, false, true),
          "Attach a tag to a meeting by name (case-insensitive). The tag is created on the fly if "
          "no case-insensitive match exists. Idempotent: attaching the same tag twice is a no-op. "
          "Returns the resolved tag name."),
      forwarded<MeetingTagArgs>(
          "remove-meeting-tag", hints(false, true, true),
          "Detach a tag from a meeting by name (case-insensitive). No-op when the tag doesn't "
          "exist or wasn't attached, matching the desktop UI's chip rail. Returns the tag name "
          "that was targeted."),
      forwarded<UpdateChaptersArgs>(
          "update-chapters", hints(false, true, true),
          "Replace the chapter list for a meeting. Each chapter is `{ timestamp: \"HH:MM:SS\", "
          "title: \"…\" }`. Entries with empty titles or malformed timestamps are dropped; the "
          "remaining entries are sorted by timestamp and the first is pinned to `00:00:00` (same "
          "invariant the desktop's chapter editor enforces). An empty list clears chapters. "
          "Returns the cleaned list as it was persisted."),
      without_arguments<&get_open_meeting>(
          "get-open-meeting", read_only,
          "Returns the meeting currently open in the veltu desktop app, with the same detail shape "
          "as get-meeting. `appRunning: false` means the app isn't running; `meeting: null` with "
          "`appRunning: true` means no meeting is open. A meeting stays \"open\" while the window "
          "is hidden (closed to tray); it's what the window shows when visible."),
      with_record<ImportFileArgs, &import_file>(
          "import-file", hints(false, false, std::nullopt),
          "Transcribe a local audio/video file offline by handing it to the running veltu desktop "
          "app (the app does the transcription; it must be open). `file_path` must be absolute. "
          "Pass an optional `title` to set the meeting's title (otherwise it's derived from the "
          "file name). Returns `{ meetingId, started: true }` as soon as the import is admitted; "
          "the transcription then runs in the background. To follow it to completion, poll "
          "`get-meeting` until its `state` is `ended`, and/or call `get-transcript` repeatedly, "
          "passing the previous response's `latestSegmentAt` back as `since` to stream in new "
          "segments. Errors when the app isn't running, a recording or import is already in "
          "progress, the models are still downloading, or the file is missing/unsupported."),
  };
  ToolCatalogue catalogue;
  // Entries are moved, not copied, leaving the array's elements moved-from until the array ends at
  // return. What insert does with a repeated name is up to ToolCatalogue; every name listed here
  // is distinct.
  for (ToolEntry& line : lines) {
    catalogue.insert(std::move(line));
  }
  return catalogue;
}

}  // namespace mcp_server
