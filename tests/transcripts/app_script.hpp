#pragma once

#include <string>

namespace transcripts {

// What the stand-in app answers each request line of a recorded session, without the line feed:
// fixed by the request's kind and name (or uri), so that a transcript depends on nothing else.
std::string app_reply_line(const std::string& request_line);

}  // namespace transcripts
