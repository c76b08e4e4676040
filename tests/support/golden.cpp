/*
 * Checks generated text against files under the test data directory, or rewrites those files when
 * VELTU_UPDATE_GOLDEN is exactly "1". A mismatch is reported as the line and column of the first
 * differing byte, with an excerpt of the expected and actual lines taken from the same line start.
 * read_golden just loads and parses a hand-written JSON file.
 */
#include "support/golden.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string_view>

namespace test_support {
namespace {

std::string data_path(const std::string& relative_path) {
  return std::string(VELTU_TEST_DATA_DIR) + "/" + relative_path;
}

// Only the exact value "1" switches on rewriting; "true" or "yes" compare as usual.
bool updating_goldens() {
  const char* update = std::getenv("VELTU_UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) == "1";
}

// The slice runs from start up to the next line feed or to the end of the text, without the feed.
std::string_view line_at(std::string_view text, std::size_t start) {
  const auto end = text.find('\n', start);
  return text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// A long line (a tool listing is one) is shown from shortly before the first differing byte.
std::string excerpt(std::string_view line, std::size_t column) {
  constexpr std::size_t before = 60;
  constexpr std::size_t width = 200;
  const std::size_t from = column > before ? column - before : 0;
  std::string shown(line.substr(from, width));
  if (from > 0) {
    shown.insert(0, "...");
  }
  if (from + width < line.size()) {
    shown += "...";
  }
  return shown;
}

// Empty when equal; otherwise where the texts part, with both lines there.
std::string first_difference(std::string_view expected, std::string_view actual) {
  // mismatch runs over both full ranges, so when one text is a prefix of the other the offset
  // lands at the shorter text's end.
  const auto [at_expected, at_actual] =
      std::mismatch(expected.begin(), expected.end(), actual.begin(), actual.end());
  if (at_expected == expected.end() && at_actual == actual.end()) {
    return {};
  }
  const auto offset = static_cast<std::size_t>(at_expected - expected.begin());
  const std::string_view before = expected.substr(0, offset);
  const std::size_t last_feed = before.rfind('\n');
  const std::size_t line_start = last_feed == std::string_view::npos ? 0 : last_feed + 1;
  const std::size_t column = offset - line_start;
  const auto line_number = std::count(before.begin(), before.end(), '\n') + 1;
  std::ostringstream out;
  // Both excerpts start at the expected text's line start. If that start lies past the end of a
  // text, an end marker is printed instead of an empty line.
  out << "line " << line_number << ", column " << column + 1 << ":\n  expected: "
      << (line_start < expected.size() ? excerpt(line_at(expected, line_start), column)
                                       : "(end of file)")
      << "\n  actual:   "
      << (line_start < actual.size() ? excerpt(line_at(actual, line_start), column)
                                     : "(end of output)");
  return out.str();
}

}  // namespace

// A missing file only records a failure, after which parsing the empty text throws, so the calling
// test also stops at that point.
nlohmann::json read_golden(const std::string& relative_path) {
  std::ifstream file(data_path(relative_path));
  EXPECT_TRUE(file.good()) << "missing golden file " << relative_path;
  std::stringstream text;
  text << file.rdbuf();
  return nlohmann::json::parse(text.str());
}

void expect_golden_text(const std::string& relative_path, const std::string& actual) {
  const std::string path = data_path(relative_path);
  // In update mode nothing is compared, so the test passes once the file is written, and the diff
  // of the file is what gets reviewed.
  if (updating_goldens()) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << actual;
    EXPECT_TRUE(file.good()) << "cannot write " << path;
    return;
  }
  // Binary mode keeps line endings byte-for-byte, so a changed line ending shows up as a
  // difference.
  std::ifstream file(path, std::ios::binary);
  if (!file.good()) {
    ADD_FAILURE() << "no golden file " << relative_path
                  << " yet: run `make goldens` (or this test with VELTU_UPDATE_GOLDEN=1) to write "
                     "it, then review it";
    return;
  }
  std::stringstream expected;
  expected << file.rdbuf();
  const std::string difference = first_difference(expected.str(), actual);
  if (!difference.empty()) {
    ADD_FAILURE() << relative_path << " differs at " << difference
                  << "\nIf the change is intended, run `make goldens` (or this test with "
                     "VELTU_UPDATE_GOLDEN=1) and review the diff of the file.";
  }
}

}  // namespace test_support
