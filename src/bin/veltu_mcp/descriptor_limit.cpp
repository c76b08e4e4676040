#include "bin/veltu_mcp/descriptor_limit.hpp"

#include <limits.h>

#include <algorithm>

namespace veltu_mcp {

rlim_t raise_descriptor_limit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0) {
    return 0;
  }
  rlim_t wanted = limit.rlim_max;
#ifdef __APPLE__
  // macOS refuses a soft limit above OPEN_MAX, even when the hard limit is higher.
  wanted = std::min<rlim_t>(wanted, OPEN_MAX);
#endif
  if (wanted == RLIM_INFINITY || wanted <= limit.rlim_cur) {
    return limit.rlim_cur;
  }
  const rlim_t before = limit.rlim_cur;
  limit.rlim_cur = wanted;
  return ::setrlimit(RLIMIT_NOFILE, &limit) == 0 ? wanted : before;
}

}  // namespace veltu_mcp
