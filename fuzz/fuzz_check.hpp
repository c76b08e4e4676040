#pragma once

#include <cstdio>
#include <cstdlib>

// A property the fuzzed code must keep; a broken one is reported like a crash.
inline void fuzz_check(bool holds, const char* property) {
  if (!holds) {
    std::fprintf(stderr, "property broken: %s\n", property);
    std::abort();
  }
}
