#pragma once

#include <sys/resource.h>

namespace veltu_mcp {

// Raises the soft limit on open descriptors to the hard one (as far as the system accepts), so
// that requests in progress never fail for want of a descriptor for their bridge connection.
// Never lowers it; returns the soft limit in force afterwards.
rlim_t raise_descriptor_limit();

}  // namespace veltu_mcp
