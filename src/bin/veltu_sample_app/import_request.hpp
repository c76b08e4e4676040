#pragma once

#include <optional>
#include <string>

#include "bin/veltu_sample_app/app_state.hpp"
#include "bin/veltu_sample_app/request_args.hpp"

namespace sample_app {

// The answer to "startImport": a meeting id once admitted, or a rejection with its reason.
// An admitted import becomes a meeting that stays "processing" for `state.import_takes`.
Json import_reply(AppState& state, const std::string& file_path,
                  const std::optional<std::string>& title);

// Ends the imports whose time has come; called before each request is answered.
void finish_imports(AppState& state);

}  // namespace sample_app
