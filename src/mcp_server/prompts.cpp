/*
 * Defines the two prompts, summarize-meeting and find-action-items. Each takes a single meeting_id
 * argument, listed from MeetingIdArg's schema. A prompts/get decodes that argument, asks the app
 * for the text with an McpPrompt request and wraps the text as one user message. Only a bad
 * argument fails the request. A missing bridge, a failed exchange or an odd reply each become the
 * message text instead.
 */
#include "mcp_server/prompts.hpp"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "mcp_server/app_texts.hpp"
#include "mcp_server/ask_app.hpp"
#include "mcp_server/meeting_id_arg.hpp"
#include "mcp_server/overloaded.hpp"
#include "mcp_server/record_codec.hpp"

namespace mcp_server {
namespace {

// Both views point at string literals, so a definition never owns its text.
struct PromptDefinition {
  std::string_view name;
  // Carried by the prompts/get result only; the listing shows none.
  std::string_view description;
};

constexpr PromptDefinition summarize_meeting{
    "summarize-meeting",
    "Generate comprehensive meeting notes with overview, topics, key discussion points, "
    "decisions, and action items."};
constexpr PromptDefinition find_action_items{
    "find-action-items",
    "Extract action items, commitments, and follow-ups from a meeting transcript. Identifies "
    "tasks, owners, and deadlines."};

// Non-array input and non-string entries never match, so a malformed "required" leaves every
// argument optional.
bool lists_name(const Json& required, const std::string& name) {
  if (!required.is_array()) {
    return false;
  }
  for (const Json& entry : required) {
    if (entry.is_string() && entry.get_ref<const std::string&>() == name) {
      return true;
    }
  }
  return false;
}

// One argument per schema property, in the schema's order.
std::vector<mcp::PromptArgument> arguments_from_schema(const Json& schema) {
  std::vector<mcp::PromptArgument> arguments;
  const auto properties = schema.find("properties");
  // A schema without an object "properties" yields no arguments at all.
  if (properties == schema.end() || !properties->is_object()) {
    return arguments;
  }
  const auto required = schema.find("required");
  // properties is an nlohmann object, so the names come in ascending byte order.
  for (const auto& [name, property] : properties->items()) {
    mcp::PromptArgument argument;
    argument.name = name;
    // A description that is absent or not a string leaves the argument without one.
    if (auto description = property.find("description");
        description != property.end() && description->is_string()) {
      argument.description = description->get<std::string>();
    }
    // An argument is required only when the schema has "required" and that list names it.
    argument.required = required != schema.end() && lists_name(*required, name);
    arguments.push_back(std::move(argument));
  }
  return arguments;
}

// Derived once from the schema and shared by both prompt descriptors.
const std::vector<mcp::PromptArgument>& meeting_id_arguments() {
  static const std::vector<mcp::PromptArgument> arguments =
      arguments_from_schema(*record_schema<MeetingIdArg>());
  return arguments;
}

// The result has the shape {"description",
// "messages":[{"role":"user","content":{"type":"text","text"}}]}.
Json prompt_result(std::string_view description, std::string text) {
  Json content = {{"type", "text"}, {"text", std::move(text)}};
  Json message = {{"role", "user"}, {"content", std::move(content)}};
  Json messages = Json::array();
  messages.push_back(std::move(message));
  return Json{{"description", description}, {"messages", std::move(messages)}};
}

// The text of a prompt, asked of the app; every failure becomes the text itself.
asio::awaitable<std::string> prompt_text(const CallContext& context, std::string name,
                                         std::string meeting_id) {
  // With no bridge the prompt still succeeds, and its text explains the cause.
  if (context.bridge == nullptr) {
    co_return std::string(bridge_unavailable_text);
  }
  Json args = Json::object();
  // meeting_id is the only member the app is sent.
  args["meeting_id"] = std::move(meeting_id);
  // Named, not made in the co_await: GCC 12 destroys a temporary argument of a co_await twice.
  mcp_bridge::BridgeRequestKind request = mcp_bridge::McpPrompt{std::move(name), std::move(args)};
  BridgeOutcome outcome = co_await ask_app(context, std::move(request));
  if (!outcome) {
    co_return std::string(app_not_running_text);
  }
  // A prompt reply gives its text, a failed reply gives its message, and any other alternative
  // gives the unexpected-reply text.
  co_return std::visit(
      Overloaded{
          [](mcp_bridge::reply::Prompt& prompt) { return std::move(prompt.text); },
          [](mcp_bridge::reply::Failed& failed) { return std::move(failed.message); },
          [](auto&) { return std::string(unexpected_reply_text); },
      },
      *outcome);
}

// Only the argument can fail the request; whatever the app does becomes the prompt's text.
asio::awaitable<mcp::Result<Json>> get_prompt(CallContext context,
                                              const PromptDefinition& definition, Json arguments) {
  static const Json no_arguments = Json::object();
  // absent chooses only the message prefix. Null is decoded as {}, so a missing meeting_id reads
  // "Missing required parameters: " followed by the decoder's text.
  const bool absent = arguments.is_null();
  auto decoded = decode_record<MeetingIdArg>(absent ? no_arguments : arguments);
  if (!decoded) {
    // invalid_params is the only error this handler returns.
    co_return mcp::rpc_error(
        mcp::error_code::invalid_params,
        std::string(absent ? "Missing required parameters: " : "Failed to parse parameters: ") +
            decoded.error());
  }
  // From here the request always succeeds, because prompt_text turns every failure into text.
  std::string text =
      co_await prompt_text(context, std::string(definition.name), std::move(decoded->meeting_id));
  co_return prompt_result(definition.description, std::move(text));
}

PromptRouter::Entry prompt_entry(const PromptDefinition& definition) {
  // `definition` has static storage, so the handler may keep a pointer to it.
  const PromptDefinition* kept = &definition;
  // The descriptor has a name and the shared arguments, but no description.
  return {mcp::PromptDescriptor{std::string(definition.name), std::nullopt, meeting_id_arguments()},
          [kept](CallContext context, Json arguments) {
            return get_prompt(std::move(context), *kept, std::move(arguments));
          }};
}

}  // namespace

// Each definition is inserted once.
PromptRouter build_prompt_router() {
  PromptRouter router;
  router.insert(prompt_entry(summarize_meeting));
  router.insert(prompt_entry(find_action_items));
  return router;
}

}  // namespace mcp_server
