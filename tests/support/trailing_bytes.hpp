#pragma once

#include <random>
#include <string>
#include <vector>

namespace test_support {

// Suffixes that break any line holding one complete JSON value: optional JSON whitespace, then
// a NUL or another byte that is not JSON whitespace, then any bytes at all (a line feed
// excepted: no line holds one). The same seed gives the same suffixes.
inline std::vector<std::string> breaking_suffixes(int count, unsigned seed = 20261212) {
  std::mt19937 random(seed);
  auto any_byte = [&] { return static_cast<char>(random() % 256); };
  auto pick = [&](std::string_view from) { return from[random() % from.size()]; };
  std::vector<std::string> suffixes;
  for (int i = 0; i < count; ++i) {
    std::string suffix(random() % 3, ' ');
    for (char& c : suffix) {
      c = pick(" \t\r");
    }
    if (i % 2 == 0) {
      suffix += '\0';
    } else {
      char c = any_byte();
      while (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
        c = any_byte();
      }
      suffix += c;
    }
    for (auto extra = random() % 8; extra > 0; --extra) {
      char c = any_byte();
      suffix += c == '\n' ? '\0' : c;
    }
    suffixes.push_back(std::move(suffix));
  }
  return suffixes;
}

}  // namespace test_support
