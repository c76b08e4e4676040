#include "transcripts/app_script.hpp"

#include <nlohmann/json.hpp>
#include <string_view>

namespace transcripts {
namespace {

struct Reply {
  std::string_view kind;  // empty: any kind
  std::string_view name;  // the tool's or prompt's name, or the resource's uri; empty: any
  std::string_view line;
};

// First match wins; a request the table does not name gets the app's plain "ok".
constexpr Reply replies[] = {
    // Normal mode asks for values, library mode for text.
    {"mcpTool", "get-meeting",
     R"({"kind":"structured","value":{"id":"m-1","title":"Budget review","tags":["Finance"]}})"},
    {"mcpTool", "search-transcripts",
     R"({"kind":"structured","value":[{"meetingId":"m-1","at":"00:00:05","text":"The budget is tight."}]})"},
    {"mcpTool", "get-open-meeting",
     R"({"kind":"structured","value":{"appRunning":true,"meeting":null}})"},
    {"readTool", "get-meeting",
     R"({"kind":"text","message":"# Budget review (m-1)\nTags: Finance","isError":false})"},
    {"readTool", "search-transcripts",
     R"({"kind":"text","message":"m-1 00:00:05 Ann Ito: The budget is tight.","isError":false})"},
    {"", "get-transcript",
     R"({"kind":"text","message":"[00:00:05] Ann Ito: The budget is tight.","isError":false})"},
    // The app refuses, with a sentence for the assistant.
    {"", "list-action-points",
     R"({"kind":"text","message":"Meeting not found: m-9","isError":true})"},
    // The app fails.
    {"", "get-summary", R"({"kind":"failed","message":"The library is being migrated."})"},
    {"mcpPrompt", "",
     R"({"kind":"prompt","text":"Write meeting notes for \"Budget review\" (m-1)."})"},
    {"mcpResourceList", "",
     R"({"kind":"resourceList","entries":[{"uri":"meeting://m-1","name":"Budget review","description":"Ended meeting, 3 segments"}]})"},
    {"mcpResourceRead", "meeting://m-1",
     R"({"kind":"resource","uri":"meeting://m-1","text":"{\"id\":\"m-1\",\"title\":\"Budget review\"}"})"},
    {"mcpResourceRead", "", R"({"kind":"notFound","message":"Meeting not found: m-9"})"},
};

// Gives an empty view for a missing or non-string member, so such a request matches only rows with
// that field empty; the view points into `request`, which must outlive it.
std::string_view string_member(const nlohmann::json& request, const char* name) {
  const auto found = request.find(name);
  return found != request.end() && found->is_string()
             ? std::string_view(found->get_ref<const std::string&>())
             : std::string_view();
}

}  // namespace

std::string app_reply_line(const std::string& request_line) {
  // Parsing does not throw: a malformed line becomes a discarded value, which is not an object, so
  // kind and name stay empty.
  const auto request = nlohmann::json::parse(request_line, nullptr, false);
  const std::string_view kind = request.is_object() ? string_member(request, "kind") : "";
  std::string_view name = request.is_object() ? string_member(request, "name") : "";
  if (name.empty() && request.is_object()) {
    name = string_member(request, "uri");
  }
  for (const Reply& reply : replies) {
    if ((reply.kind.empty() || reply.kind == kind) && (reply.name.empty() || reply.name == name)) {
      return std::string(reply.line);
    }
  }
  // Reached by an unknown kind and name, and by a line that did not parse.
  return R"({"kind":"text","message":"ok","isError":false})";
}

}  // namespace transcripts
