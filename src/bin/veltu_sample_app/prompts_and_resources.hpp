#pragma once

#include <string>

#include "bin/veltu_sample_app/app_state.hpp"
#include "bin/veltu_sample_app/request_args.hpp"

namespace sample_app {

// The replies, as JSON objects of the wire format, to the prompt and resource requests.
Json prompt_reply(const AppState& state, const std::string& name, const Args& args);
Json resource_list_reply(const AppState& state);
Json resource_read_reply(const AppState& state, const std::string& uri);

}  // namespace sample_app
