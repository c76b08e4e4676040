#pragma once

#include <string_view>

namespace veltu_mcp {

// Opens each of descriptors 0, 1 and 2 that is closed on /dev/null, so that later reads and
// writes have a valid target.
void reopen_closed_standard_streams();

// Moves the MCP channel off descriptor 1: returns a private duplicate of it for the session's
// writer and points descriptor 1 at standard error, so that a stray write by anyone else can
// only reach the log. Returns 1 unchanged when no descriptor is left to duplicate into.
int take_private_stdout();

// A write to a pipe whose reader went away then fails with EPIPE instead of ending the process.
void ignore_broken_pipe();

// Plain text on standard error, outside the log.
void write_to_stderr(std::string_view text);

}  // namespace veltu_mcp
