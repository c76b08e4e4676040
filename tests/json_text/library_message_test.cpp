#include "json_text/library_message.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <string>

#include "support/named_case.hpp"

namespace json_text {
namespace {

using Json = nlohmann::json;

// The library's own failures, as the server meets them: their texts reach clients and the app's
// log without the library's tag, so a library whose tag or wording differs fails here first.
struct MessageCase : test_support::NamedCase {
  std::function<std::string()> fail;  // returns only when the library does not throw
  std::string message;
};

class LibraryMessage : public testing::TestWithParam<MessageCase> {};

TEST_P(LibraryMessage, IsTheLibrarysTextWithoutItsTag) {
  try {
    ADD_FAILURE() << "the library did not throw but gave " << GetParam().fail();
  } catch (const Json::exception& e) {
    EXPECT_EQ(json_library_message(e.what()), GetParam().message);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LibraryMessage,
    testing::Values(
        MessageCase{"Parse", [] { return Json::parse("{oops").dump(); },
                    "parse error at line 1, column 2: syntax error while parsing object key - "
                    "invalid literal; last read: '{o'; expected string literal"},
        MessageCase{"InvalidUtf8WhenStrict",
                    [] { return Json("bad \xff byte").dump(-1, ' ', false); },
                    "invalid UTF-8 byte at index 4: 0xFF"},
        MessageCase{"MissingMember", [] { return Json::object().at("name").dump(); },
                    "key 'name' not found"}),
    test_support::case_name);

TEST(LibraryMessage, LeavesOtherTextsAsTheyAre) {
  for (const char* text : {"std::bad_alloc", "", "[json.exception.", "[json.exception.x.1]"}) {
    EXPECT_EQ(json_library_message(text), text);
  }
}

}  // namespace
}  // namespace json_text
