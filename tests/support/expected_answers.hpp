#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace test_support {

// What a test expects of an answer, as {"result": ...} or {"error": ...} without "jsonrpc" and
// "id", so that in-process and end-to-end tests compare against the same shapes.

inline nlohmann::json text_result(const std::string& text, bool is_error) {
  return nlohmann::json{{"result",
                         {{"content", nlohmann::json::array({{{"type", "text"}, {"text", text}}})},
                          {"isError", is_error}}}};
}

inline nlohmann::json structured_result(const nlohmann::json& value) {
  return nlohmann::json{
      {"result",
       {{"content", nlohmann::json::array()}, {"isError", false}, {"structuredContent", value}}}};
}

// A structured object as a client of 2025-06-18 or later reads it: the value, and its compact
// JSON as a text item for clients that read only the content.
inline nlohmann::json structured_answer(const nlohmann::json& value) {
  return nlohmann::json{
      {"result",
       {{"content", nlohmann::json::array({{{"type", "text"}, {"text", value.dump()}}})},
        {"isError", false},
        {"structuredContent", value}}}};
}

inline nlohmann::json error_answer(int code, const std::string& message) {
  return nlohmann::json{{"error", {{"code", code}, {"message", message}}}};
}

}  // namespace test_support
