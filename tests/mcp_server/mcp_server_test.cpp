/*
 * Exercises McpServer through the same method table a session uses, with a hand-built catalogue
 * and prompt router whose handlers record every call. The call helper negotiates protocol rules
 * and refuses any method the table lacks, does not offer, or marks as initialize. It answers fixed
 * methods directly and runs served methods to completion on a fresh io_context. The tests cover
 * the order of task checks before tool lookup, argument passing, list building, prompt lookup
 * errors, fixed answers, initialize descriptions per mode, the one-time client identity, and when
 * a bridge exists.
 */
#include "mcp_server/mcp_server.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/io_context.hpp>
#include <asio/use_future.hpp>
#include <atomic>
#include <string>
#include <vector>

#include "mcp/method_table.hpp"
#include "mcp_server/resources.hpp"
#include "support/expected_answers.hpp"

namespace {

using mcp::Json;
using mcp_server::McpServer;
using test_support::error_answer;

template <class T>
T run(asio::awaitable<T> task) {
  asio::io_context io;
  // use_future makes co_spawn return a future. get() after run() gives the value or rethrows the
  // coroutine's exception.
  auto result = asio::co_spawn(io, std::move(task), asio::use_future);
  io.run();
  return result.get();
}

using mcp_server::Mode;

// A request of a 2025-06-18 session, routed by the method table as the session routes it.
mcp::Result<Json> call(McpServer& server, const std::string& method, Json params = nullptr) {
  // The negotiated rules are dereferenced directly, so negotiation for this version must succeed.
  const mcp::Revision& revision = *mcp::negotiate({{"protocolVersion", "2025-06-18"}}).rules;
  const mcp::MethodInfo* info = mcp::find_method(method);
  // initialize counts as not found through this helper, which the routing test below expects.
  if (info == nullptr || !mcp::offered_in(*info, revision) || info->is_initialize) {
    return mcp::rpc_error(mcp::error_code::method_not_found, method);
  }
  if (info->fixed != nullptr) {
    // Fixed methods take only the server and ignore params.
    return info->fixed(server);
  }
  // Served methods get the params and a RequestContext carrying the negotiated revision, and their
  // body is turned into a JSON tree.
  return run(info->serve(server, std::move(params), mcp::RequestContext{&revision, {}}))
      .map([](const mcp::ResultBody& body) { return body.to_tree(); });
}

Json answer(const mcp::Result<Json>& result) {
  // Gives one comparable value, {"result": ...} or {"error": ...}.
  return result ? Json{{"result", *result}} : Json{{"error", result.error().to_json()}};
}

// Tools that record what they were given: "echo" answers its arguments as structured content,
// "refuse" answers a -32602 error; the task tools differ only in their declared task support.
struct Recorder {
  // Counts calls to every tool and prompt handler; arguments stores what each call received, in
  // call order.
  std::atomic<int> calls{0};
  std::vector<Json> arguments;
};

mcp_server::ToolCatalogue test_catalogue(Recorder& recorder) {
  mcp_server::ToolCatalogue catalogue;
  auto add = [&](const std::string& name, mcp::TaskSupport support, bool refuse) {
    // Every test tool has the same minimal object schema and the same read-only, closed-world
    // hints; only the name, the refusal and the task support vary.
    mcp::ToolDescriptor descriptor{
        name, "The " + name + " tool", std::make_shared<const Json>(Json{{"type", "object"}}),
        mcp::ToolAnnotations{true, std::nullopt, std::nullopt, false}, support};
    // Handlers capture recorder by reference, so the recorder must outlive the server that holds
    // the catalogue.
    catalogue.insert({std::move(descriptor),
                      [&recorder, refuse](mcp_server::CallContext, std::string, Json arguments)
                          -> asio::awaitable<mcp_server::ToolOutcome> {
                        ++recorder.calls;
                        recorder.arguments.push_back(arguments);
                        if (refuse) {
                          co_return mcp::rpc_error(mcp::error_code::invalid_params, "refused");
                        }
                        co_return mcp::ToolResult::structured(Json{{"got", std::move(arguments)}});
                      }});
  };
  // The tools are inserted out of name order so the listing test can show that sorting comes from
  // the catalogue.
  add("echo", mcp::TaskSupport::forbidden, false);
  add("refuse", mcp::TaskSupport::forbidden, true);
  add("needs-task", mcp::TaskSupport::required, false);
  add("may-task", mcp::TaskSupport::optional, false);
  return catalogue;
}

mcp_server::PromptRouter test_prompts(Recorder& recorder) {
  mcp_server::PromptRouter prompts;
  // The prompts are inserted as zeta then alpha so that the alphabetical listing shows sorting,
  // not insertion order.
  for (const char* name : {"zeta", "alpha"}) {
    prompts.insert({mcp::PromptDescriptor{name, std::nullopt, {}},
                    [&recorder, name](mcp_server::CallContext,
                                      Json arguments) -> asio::awaitable<mcp::Result<Json>> {
                      ++recorder.calls;
                      recorder.arguments.push_back(arguments);
                      co_return Json{{"prompt", name}};
                    }});
  }
  return prompts;
}

TEST(McpServerTools, TaskChecksComeBeforeTheLookup) {
  Recorder recorder;
  McpServer server("/tmp/nowhere", Mode::read_write(), test_catalogue(recorder), {});
  struct Case {
    Json params;
    Json answer;
  };
  const Json task = {{"ttl", 60000}};
  // A required tool with no task, or a null task, gets -32601. Any task object on a required or
  // optional tool, or on an unknown name, gets -32603 before lookup. A task object, even an empty
  // one, on a forbidden tool gets -32602. Only without a task does an unknown, miscased or
  // non-string name, or non-object params, give "tool not found".
  const Case cases[] = {
      {{{"name", "needs-task"}}, error_answer(-32601, "Tool requires task-based invocation")},
      {{{"name", "needs-task"}, {"task", nullptr}},
       error_answer(-32601, "Tool requires task-based invocation")},
      {{{"name", "needs-task"}, {"task", task}},
       error_answer(-32603, "Task processing not implemented")},
      {{{"name", "may-task"}, {"task", task}},
       error_answer(-32603, "Task processing not implemented")},
      {{{"name", "echo"}, {"task", task}},
       error_answer(-32602, "Tool does not support task-based invocation")},
      {{{"name", "echo"}, {"task", Json::object()}},
       error_answer(-32602, "Tool does not support task-based invocation")},
      {{{"name", "missing"}, {"task", task}},
       error_answer(-32603, "Task processing not implemented")},
      {{{"name", "missing"}}, error_answer(-32602, "tool not found")},
      {{{"name", "Echo"}}, error_answer(-32602, "tool not found")},
      {{{"name", 1}}, error_answer(-32602, "tool not found")},
      {Json::object(), error_answer(-32602, "tool not found")},
      {nullptr, error_answer(-32602, "tool not found")},
      {Json::array({"echo"}), error_answer(-32602, "tool not found")},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer(call(server, "tools/call", c.params)), c.answer) << c.params.dump();
  }
  // Every case is settled before a handler runs.
  EXPECT_EQ(recorder.calls, 0);
}

TEST(McpServerTools, RunsTheEntryWithItsArguments) {
  Recorder recorder;
  McpServer server(std::nullopt, Mode::read_write(), test_catalogue(recorder), {});
  EXPECT_EQ(
      answer(call(server, "tools/call", {{"name", "echo"}, {"arguments", {{"meeting_id", "7"}}}})),
      test_support::structured_answer({{"got", {{"meeting_id", "7"}}}}));
  // A null task counts as no task, and missing arguments reach the handler as null.
  EXPECT_EQ(answer(call(server, "tools/call", {{"name", "echo"}, {"task", nullptr}})),
            test_support::structured_answer({{"got", nullptr}}));
  // A handler's JSON-RPC error comes back unchanged as the answer.
  EXPECT_EQ(answer(call(server, "tools/call", {{"name", "refuse"}, {"arguments", {1, 2}}})),
            error_answer(-32602, "refused"));
  EXPECT_EQ(recorder.arguments, (std::vector<Json>{{{"meeting_id", "7"}}, nullptr, {1, 2}}));
}

TEST(McpServerTools, ListsAreBuiltFromTheRegistries) {
  Recorder recorder;
  McpServer server(std::nullopt, Mode::read_write(), test_catalogue(recorder),
                   test_prompts(recorder));
  // The cursor is accepted and ignored, and the whole list comes back at once.
  const auto tools = call(server, "tools/list", {{"cursor", "ignored"}});
  ASSERT_TRUE(tools.has_value());
  EXPECT_EQ(*tools, (Json{{"tools", server.tools().list()}}));
  std::vector<std::string> names;
  for (const auto& tool : (*tools)["tools"]) {
    names.push_back(tool["name"]);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"echo", "may-task", "needs-task", "refuse"}));
  // Each listed prompt shows only its name, since its description is nullopt and its argument list
  // is empty.
  EXPECT_EQ(answer(call(server, "prompts/list")),
            (Json{{"result", {{"prompts", {{{"name", "alpha"}}, {{"name", "zeta"}}}}}}}));
}

TEST(McpServerPrompts, UnknownNamesListTheAvailablePrompts) {
  Recorder recorder;
  McpServer server(std::nullopt, Mode::read_write(), {}, test_prompts(recorder));
  const Json available = {{"available_prompts", {"alpha", "zeta"}}};
  struct Case {
    Json params;
    std::string message;
  };
  // A non-string name or null params show as an empty name in the message, and every error lists
  // the available prompts in sorted order.
  const Case cases[] = {
      {{{"name", "summarize-meeting"}}, "prompt 'summarize-meeting' not found"},
      {{{"name", "Alpha"}}, "prompt 'Alpha' not found"},
      {{{"name", 3}}, "prompt '' not found"},
      {nullptr, "prompt '' not found"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(answer(call(server, "prompts/get", c.params)),
              (Json{{"error", {{"code", -32602}, {"message", c.message}, {"data", available}}}}))
        << c.params.dump();
  }
  // A server with no prompts still answers with an empty available list.
  McpServer without_prompts(std::nullopt, Mode::library(), {}, {});
  EXPECT_EQ(answer(call(without_prompts, "prompts/get", {{"name", "summarize-meeting"}})),
            (Json{{"error",
                   {{"code", -32602},
                    {"message", "prompt 'summarize-meeting' not found"},
                    {"data", {{"available_prompts", Json::array()}}}}}}));
  EXPECT_EQ(recorder.calls, 0);
}

TEST(McpServerPrompts, KnownNamesRunTheirHandler) {
  Recorder recorder;
  McpServer server(std::nullopt, Mode::read_write(), {}, test_prompts(recorder));
  EXPECT_EQ(
      answer(call(server, "prompts/get", {{"name", "zeta"}, {"arguments", {{"meeting_id", "m"}}}})),
      (Json{{"result", {{"prompt", "zeta"}}}}));
  EXPECT_EQ(answer(call(server, "prompts/get", {{"name", "alpha"}})),
            (Json{{"result", {{"prompt", "alpha"}}}}));
  // Prompt arguments pass through as given, and are null when absent.
  EXPECT_EQ(recorder.arguments, (std::vector<Json>{{{"meeting_id", "m"}}, nullptr}));
}

TEST(McpServerRouting, FixedAnswersAndMethodsNotOffered) {
  McpServer server(std::nullopt, Mode::read_write(), {}, {});
  // Completion always answers with an empty list of values.
  EXPECT_EQ(answer(call(server, "completion/complete", {{"argument", {{"value", "x"}}}})),
            (Json{{"result", {{"completion", {{"values", Json::array()}}}}}}));
  // Methods the table lacks or does not offer, including notifications, a miscased PING and
  // initialize, all give -32601 with the method name as the message.
  for (const char* method :
       {"logging/setLevel", "resources/subscribe", "resources/unsubscribe", "tasks/get",
        "tasks/list", "tasks/result", "tasks/cancel", "foo/bar", "notifications/initialized",
        "PING", "initialize", "server/discover"}) {
    EXPECT_EQ(answer(call(server, method)), error_answer(-32601, method));
  }
  // The templates answer follows the mode, so each mode is compared against
  // resource_templates_result for that mode.
  for (bool library_mode : {false, true}) {
    McpServer moded(std::nullopt, library_mode ? Mode::library() : Mode::read_write(), {}, {});
    EXPECT_EQ(answer(call(moded, "resources/templates/list")),
              (Json{{"result", mcp_server::resource_templates_result(
                                   library_mode ? Mode::library() : Mode::read_write())}}));
  }
}

TEST(McpServerInitialize, DescribesTheServerForEachMode) {
  McpServer normal(std::nullopt, Mode::read_write(), {}, {});
  McpServer library(std::nullopt, Mode::library(), {}, {});
  const mcp::ServerDescription& normal_description = normal.description();
  const mcp::ServerDescription& library_description = library.description();
  EXPECT_EQ(normal_description.capabilities, (Json{{"prompts", Json::object()},
                                                   {"resources", Json::object()},
                                                   {"tools", Json::object()}}));
  // Library mode advertises only tools, with no prompts or resources.
  EXPECT_EQ(library_description.capabilities, (Json{{"tools", Json::object()}}));
  // Only the lengths of the instructions are pinned, so any change to either text must keep these
  // counts.
  EXPECT_EQ(normal_description.instructions.size(), 191u);
  EXPECT_EQ(library_description.instructions.size(), 450u);
  for (const auto* description : {&normal_description, &library_description}) {
    EXPECT_EQ(description->server_info, (Json{{"name", "veltu"}, {"version", "1.15.2"}}));
  }
}

TEST(McpServerInitialize, OffersTheClientIdentityOnce) {
  const mcp::ClientInfo second{"second", "9"};
  struct Case {
    std::optional<mcp::ClientInfo> first;
    mcp_bridge::ClientIdentity recorded;
  };
  // Only the first on_initialize records an identity, even one with empty strings. When the first
  // carries no client info, the second call's identity is kept.
  const Case cases[] = {
      {mcp::ClientInfo{"claude", "1.2"}, {"claude", "1.2"}},
      {mcp::ClientInfo{"claude", std::nullopt}, {"claude", std::nullopt}},
      {mcp::ClientInfo{"", ""}, {"", ""}},
      {std::nullopt, {"second", "9"}},
  };
  for (const Case& c : cases) {
    McpServer server("/tmp/nowhere", Mode::read_write(), {}, {});
    server.on_initialize(c.first);
    server.on_initialize(second);
    // A directory is given, so the bridge exists and the identity can be read from it.
    const mcp_bridge::ClientIdentity* recorded = server.bridge()->client_identity().get();
    ASSERT_NE(recorded, nullptr) << c.recorded.name;
    EXPECT_EQ(*recorded, c.recorded);
  }
}

TEST(McpServerInitialize, BridgeFollowsTheDirectory) {
  McpServer with_bridge("/a/b", Mode::read_write(), {}, {});
  ASSERT_NE(with_bridge.bridge(), nullptr);
  EXPECT_EQ(with_bridge.bridge()->data_dir(), "/a/b");
  EXPECT_EQ(with_bridge.bridge()->client_identity().get(), nullptr);
  // An empty directory string still creates a bridge; only nullopt gives none.
  McpServer in_working_dir("", Mode::read_write(), {}, {});
  ASSERT_NE(in_working_dir.bridge(), nullptr);
  EXPECT_EQ(in_working_dir.bridge()->data_dir(), "");
  McpServer without(std::nullopt, Mode::library(), {}, {});
  EXPECT_EQ(without.bridge(), nullptr);
  EXPECT_EQ(without.mode(), Mode::library());
  // on_initialize with no bridge must not disturb the description.
  without.on_initialize(mcp::ClientInfo{"x", std::nullopt});
  EXPECT_EQ(without.description().server_info["name"], "veltu");
}

}  // namespace
