#pragma once

#include <sys/resource.h>

#include <algorithm>

namespace test_support {

// Raises this process's soft limit on open descriptors to `wanted`, as far as the hard limit
// allows; true when the limit in force is at least `wanted`.
inline bool allow_descriptors(rlim_t wanted) {
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return false;
  }
  if (limit.rlim_cur < wanted) {
    limit.rlim_cur = limit.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, limit.rlim_max);
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
      return false;
    }
  }
  return limit.rlim_cur >= wanted;
}

}  // namespace test_support
