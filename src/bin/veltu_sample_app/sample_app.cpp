/*
 * Drives the bridge: answer parses one request line, sets the clock, finishes pending imports,
 * dispatches on "kind" and turns every outcome into a single JSON line. The constructor sets the
 * id counters from the library so new meetings and action points get unused numbers.
 * answer_request sends tool requests through answer_tool, which in library mode refuses tools that
 * change meetings and returns results as fenced text, and otherwise as structured values.
 * Exceptions thrown while answering become "failed" replies.
 */
#include "bin/veltu_sample_app/sample_app.hpp"

#include <algorithm>
#include <charconv>

#include "bin/veltu_sample_app/import_request.hpp"
#include "bin/veltu_sample_app/prompts_and_resources.hpp"
#include "bin/veltu_sample_app/tools.hpp"
#include "mcp_server/library_fence.hpp"

namespace sample_app {
namespace {

Json failed(std::string message) {
  return Json{{"kind", "failed"}, {"message", std::move(message)}};
}

Json text(std::string message, bool is_error) {
  return Json{{"kind", "text"}, {"message", std::move(message)}, {"isError", is_error}};
}

// One more than the highest number after `prefix` among `ids`, so new ids never collide.
int next_number(const std::vector<std::string>& ids, std::string_view prefix) {
  // Ids "m-7" and "m-12" give 13; "m-x", "m-3b", a bare "m-" and numbers too large for int are
  // skipped, and no ids at all give 1.
  int highest = 0;
  for (const std::string& id : ids) {
    int number = 0;
    if (id.starts_with(prefix)) {
      const char* first = id.data() + prefix.size();
      const char* last = id.data() + id.size();
      if (auto [end, error] = std::from_chars(first, last, number);
          error == std::errc{} && end == last) {
        highest = std::max(highest, number);
      }
    }
  }
  return highest + 1;
}

}  // namespace

SampleApp::SampleApp(Library library, SampleAppOptions options) : options_(std::move(options)) {
  // The ids are collected before the library is moved into state_.
  std::vector<std::string> meeting_ids;
  std::vector<std::string> point_ids;
  for (const Meeting& meeting : library.meetings) {
    meeting_ids.push_back(meeting.id);
    for (const ActionPoint& point : meeting.action_points) {
      point_ids.push_back(point.id);
    }
  }
  state_.library = std::move(library);
  state_.part_words = options_.part_words;
  state_.import_takes = options_.import_takes;
  state_.next_meeting = next_number(meeting_ids, "m-");
  state_.next_action_point = next_number(point_ids, "ap-");
}

std::string SampleApp::answer(std::string_view request_line) {
  Json reply;
  // With exceptions off, a bad line yields a discarded value rather than a throw.
  const Json request = Json::parse(request_line, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded()) {
    reply = failed("The request is not one line of JSON.");
  } else {
    // The time is read once per request, so the imports and the handler see the same now; an
    // unparsable line neither reads the clock nor finishes imports.
    state_.now = options_.clock();
    finish_imports(state_);
    try {
      reply = answer_request(request);
    } catch (const BadRequest& error) {
      reply = failed(error.what());
    } catch (const std::exception& error) {
      reply = failed(std::string("The sample app could not answer: ") + error.what());
    }
  }
  // Request strings were valid UTF-8 when parsed, so nothing is replaced in practice.
  return reply.dump(-1, ' ', false, Json::error_handler_t::replace);
}

Json SampleApp::answer_request(const Json& request) {
  const Args fields(request, "");
  const std::string kind = fields.text("kind");
  // "readTool" is the library-mode form of a tool call.
  if (kind == "mcpTool" || kind == "readTool") {
    return answer_tool(request, kind == "readTool");
  }
  if (kind == "mcpPrompt") {
    return prompt_reply(state_, fields.text("name"), Args(fields.object("args"), "args."));
  }
  if (kind == "mcpResourceList") {
    return resource_list_reply(state_);
  }
  if (kind == "mcpResourceRead") {
    return resource_read_reply(state_, fields.text("uri"));
  }
  if (kind == "startImport") {
    return import_reply(state_, fields.text("filePath"), fields.optional_text("title"));
  }
  return failed("Unknown request kind \"" + kind + "\".");
}

Json SampleApp::answer_tool(const Json& request, bool library_mode) {
  const Args fields(request, "");
  const std::string name = fields.text("name");
  const ToolEntry* tool = find_tool(name);
  if (!tool) {
    return failed("Unknown tool \"" + name + "\".");
  }
  // This is checked before args is read, so a tool that changes meetings is refused even when its
  // arguments are malformed.
  if (library_mode && !tool->read_only) {
    return failed("\"" + name + "\" changes meetings; a read-only server cannot call it.");
  }
  const Args args(fields.object("args"), "args.");
  ToolAnswer outcome = tool->handler(state_, args, library_mode);
  if (!outcome) {
    // A handler's own error comes back as text marked isError, not as a "failed" reply.
    return text(std::move(outcome.error()), true);
  }
  if (!library_mode) {
    return Json{{"kind", "structured"}, {"value", std::move(*outcome)}};
  }
  // Library mode refuses structured replies; its text is fenced as data for the assistant.
  return text(mcp_server::fence_library_output(outcome->dump(2) + "\n"), false);
}

}  // namespace sample_app
