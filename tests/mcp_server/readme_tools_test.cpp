// The README's table of tools stays in step with the catalogue: every tool once, marked read
// exactly when the catalogue annotates it read-only.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <regex>
#include <sstream>

#include "mcp_server/catalogue.hpp"
#include "support/tool_counts.hpp"

namespace {

// Tool name -> "read" or "write", from the rows of the README's "## Tools" table.
std::map<std::string, std::string> readme_tool_table() {
  std::ifstream file(VELTU_TEST_DATA_DIR "/../../README.md");
  std::stringstream text;
  text << file.rdbuf();
  const std::string readme = text.str();
  const auto start = readme.find("\n## Tools\n");
  EXPECT_NE(start, std::string::npos) << "the README has no \"## Tools\" section";
  const auto end = readme.find("\n## ", start + 1);
  const std::string section = readme.substr(start, end - start);

  std::map<std::string, std::string> rows;
  const std::regex row(R"(^\| `([a-z-]+)` \| (read|write) \| [^|]+ \|$)");
  std::istringstream lines(section);
  for (std::string line; std::getline(lines, line);) {
    std::smatch match;
    if (std::regex_match(line, match, row)) {
      EXPECT_TRUE(rows.emplace(match[1], match[2]).second) << "listed twice: " << match[1];
    }
  }
  return rows;
}

TEST(ReadmeTools, TableListsEveryCatalogueToolWithItsKind) {
  std::map<std::string, std::string> catalogue;
  for (const auto& tool : mcp_server::build_catalogue().list()) {
    const bool read_only = tool["annotations"].value("readOnlyHint", false);
    catalogue.emplace(tool["name"].get<std::string>(), read_only ? "read" : "write");
  }
  ASSERT_EQ(catalogue.size(), test_support::catalogue_tool_count());
  EXPECT_EQ(readme_tool_table(), catalogue);
}

}  // namespace
