#pragma once

#include <string>
#include <string_view>

#include "mcp/json.hpp"
#include "mcp/json_rpc_error.hpp"
#include "mcp/result_body.hpp"

namespace mcp {

// {"jsonrpc":"2.0","id":id,"result":result}
Json success_answer(Json id, Json result);
// {"jsonrpc":"2.0","id":id,"error":error}; id is null when the request's id is unknown.
Json error_answer(Json id, const JsonRpcError& error);

// The message as one output line, line feed included. Invalid UTF-8 in strings is replaced
// rather than thrown about, so that writing an answer never fails.
std::string to_line(const Json& message);

// The same lines as to_line(success_answer(...)) and to_line(error_answer(...)), written
// straight into the line; `result_text` is a result serialised beforehand.
std::string success_line(const Json& id, const ResultBody& result);
std::string spliced_success_line(const Json& id, std::string_view result_text);
std::string error_line(const Json& id, const JsonRpcError& error);
// An error answer without "id", for a line whose id cannot be read.
std::string error_line_without_id(const JsonRpcError& error);

}  // namespace mcp
