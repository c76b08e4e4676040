// Golden session transcripts: each file of client lines under tests/data/transcripts (one per
// protocol revision) played to the built server in each mode, the transcript compared with its
// file. `make goldens` rewrites the files, so that a change of behaviour is read as their diff.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/golden.hpp"
#include "support/named_case.hpp"
#include "transcripts/session_transcript.hpp"

namespace transcripts {
namespace {

namespace fs = std::filesystem;

const fs::path transcripts_dir = fs::path(VELTU_TEST_DATA_DIR) / "transcripts";
constexpr Mode modes[] = {Mode::normal, Mode::read_only, Mode::app_down};

struct TranscriptCase : test_support::NamedCase {
  std::string input;       // the client lines' file, such as 2025-06-18.in
  std::string transcript;  // the golden file, such as 2025-06-18.read-only.transcript
  Mode mode;
};

std::string identifier(std::string text) {
  std::replace(text.begin(), text.end(), '-', '_');
  std::replace(text.begin(), text.end(), '.', '_');
  return text;
}

// Read when the tests are listed: a new file of client lines is a new test at once.
std::vector<TranscriptCase> transcript_cases() {
  std::vector<fs::path> inputs;
  for (const auto& entry : fs::directory_iterator(transcripts_dir)) {
    if (entry.path().extension() == ".in") {
      inputs.push_back(entry.path());
    }
  }
  std::sort(inputs.begin(), inputs.end());
  std::vector<TranscriptCase> cases;
  for (const fs::path& input : inputs) {
    const std::string revision = input.stem().string();
    for (const Mode mode : modes) {
      const std::string transcript = revision + "." + std::string(mode_name(mode)) + ".transcript";
      cases.push_back({identifier(revision + "_" + std::string(mode_name(mode))),
                       input.filename().string(), transcript, mode});
    }
  }
  return cases;
}

std::string read_text(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  EXPECT_TRUE(file.good()) << "cannot read " << path;
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

class Transcript : public testing::TestWithParam<TranscriptCase> {};

TEST_P(Transcript, MatchesItsGolden) {
  const TranscriptCase& c = GetParam();
  const std::string transcript =
      record_transcript(c.input, read_text(transcripts_dir / c.input), c.mode);
  test_support::expect_golden_text("transcripts/" + c.transcript, transcript);
}

INSTANTIATE_TEST_SUITE_P(Revisions, Transcript, testing::ValuesIn(transcript_cases()),
                         test_support::case_name);

// A transcript whose client lines are gone would be left behind unchecked.
TEST(Transcripts, EachHasItsClientLines) {
  std::set<std::string> expected;
  for (const TranscriptCase& c : transcript_cases()) {
    expected.insert(c.transcript);
  }
  for (const auto& entry : fs::directory_iterator(transcripts_dir)) {
    if (entry.path().extension() == ".transcript") {
      EXPECT_TRUE(expected.contains(entry.path().filename().string()))
          << entry.path().filename() << " has no file of client lines or no such mode";
    }
  }
}

}  // namespace
}  // namespace transcripts
