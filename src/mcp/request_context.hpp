#pragma once

#include "mcp/requester.hpp"
#include "mcp/revision.hpp"

namespace mcp {

// What the session knows of a request beyond its method and params: the revision whose rules
// shape its answer, and whom it speaks for.
struct RequestContext {
  const Revision* revision;
  Requester requester;
};

}  // namespace mcp
