#pragma once

#include <gtest/gtest.h>

#include <concepts>
#include <ostream>
#include <string>
#include <utility>

namespace test_support {

// The base of a table's case: failure messages and test names show the case's name instead of
// dumping its bytes. Listed first in the case's initialiser, like a member.
struct NamedCase {
  NamedCase(std::string case_name) : name(std::move(case_name)) {}
  NamedCase(const char* case_name) : name(case_name) {}

  std::string name;
};

// A constrained template: a plain overload for the base would lose to GoogleTest's own template,
// which then dumps a derived case's bytes.
template <std::derived_from<NamedCase> Case>
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

// Names each parameterised test after its case.
struct CaseName {
  template <class Case>
  std::string operator()(const testing::TestParamInfo<Case>& info) const {
    return info.param.name;
  }
};
inline constexpr CaseName case_name{};

}  // namespace test_support
