#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace test_support {

// A hand-written JSON file under tests/data, parsed; a missing file fails the calling test.
nlohmann::json read_golden(const std::string& relative_path);

// A generated text file under tests/data compared with `actual`: a difference fails the calling
// test, showing the first line that differs. With VELTU_UPDATE_GOLDEN=1 in the environment the
// file is rewritten instead, so that an intended change is read as a diff of the files.
void expect_golden_text(const std::string& relative_path, const std::string& actual);

}  // namespace test_support
