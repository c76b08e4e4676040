/*
 * Compares JsonWriter with the library's own compact dump over sample values of every type. One
 * test replaces invalid text and one is strict, so the writer must match the library byte for
 * byte, or throw the same type_error with the same message. A third test chains raw text, strings
 * and values to show each call appends to the caller's string in call order.
 */
#include "json_text/json_writer.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

namespace json_text {
namespace {

using Json = nlohmann::json;
using Handler = Json::error_handler_t;

// Indent -1 writes no line breaks or indentation, and ensure_ascii false leaves non-ASCII bytes
// unescaped, which is the output the writer must equal.
std::string library_text(const Json& value, Handler handler) {
  return value.dump(-1, ' ', false, handler);
}

// The embedded NUL means this literal must become a string by its size; sample_values uses sizeof
// controls - 1 to drop only the terminator.
constexpr char controls[] = "controls \0 \x01 \b \t \n \x0b \f \r \x1f \x7f";

// Values of every type and the texts the writer escapes itself or leaves to the library.
std::vector<Json> sample_values() {
  return {
      nullptr,
      true,
      false,
      0,
      -0,
      std::numeric_limits<std::int64_t>::min(),
      std::numeric_limits<std::int64_t>::max(),
      std::numeric_limits<std::uint64_t>::max(),
      0.1,
      -1e300,
      5e-324,
      2.0,
      std::numeric_limits<double>::quiet_NaN(),
      std::numeric_limits<double>::infinity(),
      "",
      "plain",
      "say \"hi\" \\ bye / slash",
      std::string(controls, sizeof controls - 1),
      "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x8e\x99",
      "bad \xff byte",
      "surrogate \xed\xa0\x80",
      "cut \xe2\x82",
      Json::object(),
      Json::array(),
      Json::parse(R"({"b":[1,{"c\n":null}],"a":{"":"x","\u00e9":[true,false,[]]},"d":1.5})"),
      Json{{"name \xff", "value \xfe"}, {"list", {"\xc3", 1, -2}}},
  };
}

TEST(JsonWriter, WritesWhatTheLibraryWritesWhenInvalidTextIsReplaced) {
  for (const Json& value : sample_values()) {
    // Starting from a prefix checks that the writer appends rather than overwrites.
    std::string written = "prefix ";
    JsonWriter(written, Handler::replace).value(value);
    EXPECT_EQ(written, "prefix " + library_text(value, Handler::replace));
  }
}

// If the library throws, the writer must throw the same what() text; if it does not, the writer
// must not throw and must write the library's text.
TEST(JsonWriter, RefusesWhatTheLibraryRefusesWhenStrict) {
  for (const Json& value : sample_values()) {
    std::string library_error;
    std::string expected;
    try {
      expected = library_text(value, Handler::strict);
    } catch (const Json::type_error& e) {
      library_error = e.what();
    }
    std::string written;
    try {
      JsonWriter(written, Handler::strict).value(value);
      EXPECT_TRUE(library_error.empty()) << "took what the library refuses: " << written;
      EXPECT_EQ(written, expected);
    } catch (const Json::type_error& e) {
      EXPECT_EQ(e.what(), library_error);
    }
  }
}

TEST(JsonWriter, PlacesStringsAndRawTextWhereTheyAreAsked) {
  std::string line;
  JsonWriter(line, Handler::strict).raw("{\"a\":").string("x\"y").raw(",\"b\":").value(7).raw("}");
  EXPECT_EQ(line, R"({"a":"x\"y","b":7})");
}

}  // namespace
}  // namespace json_text
