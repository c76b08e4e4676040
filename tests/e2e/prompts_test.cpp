// prompts/list and prompts/get end to end: the listing, every outcome of the bridge as the
// prompt's text, the argument errors, and no prompts at all in library mode.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "bridge_session.hpp"
#include "support/named_case.hpp"

namespace e2e {
namespace {

using test_support::Behaviour;

// Each prompts/get result echoes its prompt's description, while prompts/list leaves it out.
const std::string summarize_description =
    "Generate comprehensive meeting notes with overview, topics, key discussion points, "
    "decisions, and action items.";
const std::string action_items_description =
    "Extract action items, commitments, and follow-ups from a meeting transcript. Identifies "
    "tasks, owners, and deadlines.";

// Builds the expected prompts/get success: the description plus exactly one user message whose
// text content is the given string.
Json prompt_answer(const std::string& description, const std::string& text) {
  return Json{{"result",
               {{"description", description},
                {"messages", Json::array({{{"role", "user"},
                                           {"content", {{"type", "text"}, {"text", text}}}}})}}}};
}

// A null arguments value leaves the member out entirely, which differs from an empty object. The
// refusal tests rely on that difference to get two different messages.
Json get_prompt(test_support::VeltuProcess& veltu, const std::string& name, const Json& arguments) {
  Json params = {{"name", name}};
  if (!arguments.is_null()) {
    params["arguments"] = arguments;
  }
  return answer_of(veltu.request("prompts/get", params));
}

TEST(PromptsList, ListsBothPromptsByNameWithTheirOneArgumentAndNoDescription) {
  AppSession session;
  const Json argument = {
      {"description", "The meeting ID"}, {"name", "meeting_id"}, {"required", true}};
  // Prompts are listed by name with find-action-items first. Each has its one required meeting_id
  // argument and no description member.
  EXPECT_EQ(
      answer_of(session.veltu->request("prompts/list")),
      (Json{{"result",
             {{"prompts",
               Json::array(
                   {{{"arguments", Json::array({argument})}, {"name", "find-action-items"}},
                    {{"arguments", Json::array({argument})}, {"name", "summarize-meeting"}}})}}}}));
}

struct PromptCase : test_support::NamedCase {
  std::string reply_line;  // empty: the app closes without answering
  std::string text;
};

// Only a prompt reply contributes its own text, and a failed reply contributes its message. Every
// other reply kind collapses to the same generic text, and a close without an answer gives the
// not-running text. All of them remain successful results.
const std::vector<PromptCase> prompt_cases = {
    {"Prompt", R"({"kind":"prompt","text":"Summarise meeting m1:\n..."})",
     "Summarise meeting m1:\n..."},
    {"Failed", R"({"kind":"failed","message":"Meeting m1 has no transcript"})",
     "Meeting m1 has no transcript"},
    {"NotFound", R"({"kind":"notFound","message":"m1"})", "Unexpected reply from veltu."},
    {"Text", R"({"kind":"text","message":"hi","isError":false})", "Unexpected reply from veltu."},
    {"Structured", R"({"kind":"structured","value":{}})", "Unexpected reply from veltu."},
    {"Resource", R"({"kind":"resource","text":"t","uri":"u"})", "Unexpected reply from veltu."},
    {"ResourceList", R"({"kind":"resourceList","entries":[]})", "Unexpected reply from veltu."},
    {"ClosedWithoutAnswer", "", "veltu isn't running. Open the app, then retry."},
};

class PromptOutcome : public testing::TestWithParam<PromptCase> {};

// Both prompts get the same reply. The second meeting_id keeps its spaces, and the extra argument
// is dropped from what reaches the app. Each request is sent with the mcpPrompt kind under the
// prompt's name.
TEST_P(PromptOutcome, BecomesTheTextOfTheOneUserMessage) {
  AppSession session;
  session.app.always(reply_or_close(GetParam().reply_line));
  EXPECT_EQ(get_prompt(*session.veltu, "summarize-meeting", {{"meeting_id", "m1"}}),
            prompt_answer(summarize_description, GetParam().text));
  EXPECT_EQ(get_prompt(*session.veltu, "find-action-items",
                       {{"meeting_id", "m 2 "}, {"extra", "dropped"}}),
            prompt_answer(action_items_description, GetParam().text));
  EXPECT_EQ(session.app.requests(),
            (std::vector<std::string>{
                named_request_line("mcpPrompt", "summarize-meeting", {{"meeting_id", "m1"}}),
                named_request_line("mcpPrompt", "find-action-items", {{"meeting_id", "m 2 "}})}));
}

INSTANTIATE_TEST_SUITE_P(EveryReply, PromptOutcome, testing::ValuesIn(prompt_cases),
                         test_support::case_name);

// Without the app, prompts/get still succeeds, with the reason as its text. An app that is down
// and a build without a bridge give different reasons.
TEST(PromptWithoutApp, AppDownAndNoBridgeAreTheTextOfASuccessfulResult) {
  AppDownSession down;
  EXPECT_EQ(get_prompt(*down.veltu, "summarize-meeting", {{"meeting_id", "m1"}}),
            prompt_answer(summarize_description, "veltu isn't running. Open the app, then retry."));
  NoBridgeSession no_bridge;
  EXPECT_EQ(get_prompt(*no_bridge.veltu, "find-action-items", {{"meeting_id", "m1"}}),
            prompt_answer(action_items_description, "App bridge unavailable in this build."));
}

TEST(PromptArguments, ArgumentsThatDoNotDecodeAreRefusedBeforeAnythingIsSent) {
  struct Case {
    Json arguments;  // null: no "arguments" member
    std::string message;
  };
  // A missing arguments member says "Missing required parameters". An object lacking meeting_id,
  // or holding it with the wrong type, says "Failed to parse parameters".
  const std::vector<Case> cases = {
      {nullptr, "Missing required parameters: missing field `meeting_id`"},
      {Json::object(), "Failed to parse parameters: missing field `meeting_id`"},
      {{{"other", "x"}}, "Failed to parse parameters: missing field `meeting_id`"},
      {{{"meeting_id", 7}},
       "Failed to parse parameters: invalid type: integer `7`, expected a string"},
  };
  AppSession session;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(get_prompt(*session.veltu, "summarize-meeting", c.arguments),
              error_answer(-32602, c.message));
  }
  // Every refusal happens before the app is contacted, so the app records no requests across all
  // four calls.
  EXPECT_TRUE(session.app.requests().empty());
}

// Name lookup is case-sensitive, so "Summarize-meeting" is not found. The error data lists the
// names that do exist.
TEST(PromptLookup, UnknownNameListsTheAvailablePrompts) {
  AppSession session;
  EXPECT_EQ(
      get_prompt(*session.veltu, "Summarize-meeting", {{"meeting_id", "m1"}}),
      (Json{
          {"error",
           {{"code", -32602},
            {"message", "prompt 'Summarize-meeting' not found"},
            {"data",
             {{"available_prompts", Json::array({"find-action-items", "summarize-meeting"})}}}}}}));
  EXPECT_TRUE(session.app.requests().empty());
}

// In library mode no prompt is registered at all, so even known names are reported not found with
// an empty available list.
TEST(PromptsInLibraryMode, NoneAreListedAndNoneAreFound) {
  AppSession session(Mode::library);
  EXPECT_EQ(answer_of(session.veltu->request("prompts/list")),
            (Json{{"result", {{"prompts", Json::array()}}}}));
  // Each literal is copied into a std::string so it can be joined with + to build the expected
  // message.
  for (const std::string name : {"summarize-meeting", "find-action-items"}) {
    EXPECT_EQ(get_prompt(*session.veltu, name, {{"meeting_id", "m1"}}),
              (Json{{"error",
                     {{"code", -32602},
                      {"message", "prompt '" + name + "' not found"},
                      {"data", {{"available_prompts", Json::array()}}}}}}));
  }
  EXPECT_TRUE(session.app.requests().empty());
}

}  // namespace
}  // namespace e2e
