/*
 * Builds the shared test setup: fixture_library is a small meeting library in JSON, and
 * SampleAppTest runs a sample_app::SampleApp over it with a clock that the test controls. Each
 * helper sends one request as a JSON line through app_.answer and decodes the answer with the
 * mcp_bridge decoders the server uses, so a reply the server could not read fails the test. `call`
 * and `refusal` narrow the decoded reply to a structured value or a refusal sentence. Tests move
 * time by changing now_, which the app reads on each request through a lambda.
 */
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "bin/veltu_sample_app/library_file.hpp"
#include "bin/veltu_sample_app/sample_app.hpp"
#include "bin/veltu_sample_app/time_text.hpp"
#include "mcp_bridge/records.hpp"
#include "mcp_bridge/wire_codec.hpp"

namespace sample_app_test {

using Json = nlohmann::json;

// A small library: two ended meetings (one without a summary) and one still recording, which
// started 00:01:00 before the fixture's clock and has one segment still to come at 00:01:30.
inline constexpr const char* fixture_library = R"({
  "app": {"openMeetingId": "m-3", "modelsReady": true, "importsAvailable": true},
  "meetings": [
    {"id": "m-1", "title": "Budget review", "state": "ended",
     "startedAt": "2026-11-02T09:00:00.000Z", "endedAt": "2026-11-02T09:30:00.000Z",
     "speakers": [{"id": "s-ann", "label": "Ann Ito"}, {"id": "s-bo", "label": "Bo Lund"}],
     "segments": [
       {"at": "00:00:05", "speaker": "s-ann", "source": "microphone", "text": "The budget is tight."},
       {"at": "00:00:20", "speaker": "s-bo", "source": "system", "text": "Then cut the travel budget."},
       {"at": "00:01:00", "speaker": "s-ann", "source": "microphone", "text": "Agreed, travel goes."}
     ],
     "summary": "## Budget\nTravel is cut.",
     "actionPoints": [
       {"id": "ap-7", "description": "Cancel the offsite", "status": "done", "assigneeSpeakerId": "s-bo", "createdAt": "2026-11-02T09:31:00.000Z"},
       {"id": "ap-2", "description": "Tell finance", "status": "suggested", "assigneeSpeakerId": null, "createdAt": "2026-11-02T09:32:00.000Z"},
       {"id": "ap-3", "description": "Revise the forecast", "status": "open", "assigneeSpeakerId": "s-ann", "createdAt": "2026-11-02T09:30:30.000Z"}
     ],
     "tags": ["Finance"],
     "chapters": [{"timestamp": "00:00:00", "title": "Budget"}]},
    {"id": "m-2", "title": "Design sync", "state": "ended",
     "startedAt": "2026-11-05T14:00:00.000Z", "endedAt": "2026-11-05T14:10:00.000Z",
     "speakers": [{"id": "s-cy", "label": "Cy Okafor"}],
     "segments": [
       {"at": "00:00:10", "speaker": "s-cy", "source": "system", "text": "The new icons need a budget too."}
     ],
     "summary": null, "actionPoints": [], "tags": [], "chapters": []},
    {"id": "m-3", "title": "Live standup", "state": "recording", "recordedSoFar": "00:01:00",
     "speakers": [{"id": "s-ann", "label": "Ann Ito"}],
     "segments": [
       {"at": "00:00:10", "speaker": "s-ann", "source": "microphone", "text": "Standup starts now."},
       {"at": "00:01:30", "speaker": "s-ann", "source": "microphone", "text": "Still going."}
     ],
     "summary": null, "actionPoints": [], "tags": [], "chapters": []}
  ]
})";

// The optional is dereferenced without a check, so only valid ISO times may be passed in.
inline sample_app::TimePoint at(const char* iso) {
  return *sample_app::parse_iso_time(iso);
}

// The sample app over the fixture library with a clock the test moves.
class SampleAppTest : public ::testing::Test {
 protected:
  // now_ is declared before app_, so it is already set when parse_library reads it. The clock
  // lambda captures `this` and reads now_ on each call, so later changes to now_ reach the app.
  SampleAppTest()
      : now_(at("2026-12-01T12:00:00.000Z")),
        app_(
            *sample_app::parse_library(fixture_library, now_),
            sample_app::SampleAppOptions{[this] { return now_; }, 4000, std::chrono::seconds(20)}) {
  }

  // The answer to one request, decoded strictly as the server decodes it.
  mcp_bridge::McpReply ask(const Json& request) {
    const std::string line = app_.answer(request.dump());
    auto reply = mcp_bridge::decode_reply(line);
    // An undecodable line fails the test and prints that line. A Failed placeholder is returned so
    // the caller's own checks still run.
    EXPECT_TRUE(reply.has_value()) << line;
    return reply ? *reply : mcp_bridge::McpReply{mcp_bridge::reply::Failed{"undecodable"}};
  }

  mcp_bridge::StartImportReply ask_import(const Json& request) {
    const std::string line = app_.answer(request.dump());
    auto reply = mcp_bridge::decode_import_reply(line);
    EXPECT_TRUE(reply.has_value()) << line;
    // On failure a default StartImportReply is returned, which has an empty meeting id.
    return reply ? *reply : mcp_bridge::StartImportReply{};
  }

  // A tool call in normal mode: the structured value, or a failed expectation.
  Json call(const std::string& tool, Json args) {
    auto reply = ask({{"kind", "mcpTool"}, {"name", tool}, {"args", std::move(args)}});
    if (auto* structured = std::get_if<mcp_bridge::reply::Structured>(&reply)) {
      // Only a Structured reply counts as success here; its value is returned as a JSON tree.
      return structured->value.tree();
    }
    ADD_FAILURE() << tool << " gave no structured reply: " << reply_text(reply);
    // Any other reply is a failure, and a null Json is returned so the test can go on.
    return nullptr;
  }

  // A tool call that the app refuses with a sentence for the assistant.
  std::string refusal(const std::string& tool, Json args) {
    auto reply = ask({{"kind", "mcpTool"}, {"name", tool}, {"args", std::move(args)}});
    auto* text = std::get_if<mcp_bridge::reply::Text>(&reply);
    // Only a Text reply with is_error set counts as a refusal. A plain Text reply or any other
    // kind fails the test, and an empty string is returned.
    if (!text || !text->is_error) {
      ADD_FAILURE() << tool << " was not refused: " << reply_text(reply);
      return {};
    }
    return text->message;
  }

  // Used in failure messages. The lambda checks at compile time, in order: the value text for
  // Structured, then a `message` member, then a `text` member, and otherwise "(a list)".
  static std::string reply_text(const mcp_bridge::McpReply& reply) {
    return std::visit(
        [](const auto& r) -> std::string {
          using R = std::decay_t<decltype(r)>;
          if constexpr (std::is_same_v<R, mcp_bridge::reply::Structured>) {
            return r.value.text();
          } else if constexpr (requires { r.message; }) {
            return r.message;
          } else if constexpr (requires { r.text; }) {
            return r.text;
          } else {
            return "(a list)";
          }
        },
        reply);
  }

  // Must stay declared before app_, whose initialiser reads it.
  sample_app::TimePoint now_;
  sample_app::SampleApp app_;
};

}  // namespace sample_app_test
