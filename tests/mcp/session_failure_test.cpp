/*
 * Checks how mcp::render turns each session failure into one line of text. The line holds the
 * failure's name, then its details quoted in parentheses. A failure with two details labels them
 * error and context, and a failure with none is rendered as its bare name. Quotes, backslashes and
 * line feeds inside a detail are escaped, and a byte that is not valid text is replaced, so the
 * result never spans lines.
 */
#include "mcp/session_failure.hpp"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

namespace failure = mcp::failure;

TEST(SessionFailureRendering, NameThenQuotedDetailsInParentheses) {
  const std::vector<std::pair<mcp::SessionFailure, std::string>> cases = {
      {failure::ConnectionClosed{"initialize request"},
       R"(ConnectionClosed("initialize request"))"},
      {failure::ConnectionClosed{"initialized notification"},
       R"(ConnectionClosed("initialized notification"))"},
      {failure::UnexpectedInitializeResponse{}, "UnexpectedInitializeResponse"},
      {failure::TransportError{"Is a directory", "reading standard input"},
       R"(TransportError(error: "Is a directory", context: "reading standard input"))"},
      // Details stay on one line whatever they hold.
      {failure::ConnectionClosed{"a\"b\\c\nd"}, R"(ConnectionClosed("a\"b\\c\nd"))"},
      {failure::TransportError{"\xff", "x"},
       "TransportError(error: \"\xEF\xBF\xBD\", context: \"x\")"},
  };
  for (const auto& [value, expected] : cases) {
    EXPECT_EQ(mcp::render(value), expected);
  }
}

}  // namespace
