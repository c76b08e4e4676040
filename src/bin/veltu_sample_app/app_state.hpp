#pragma once

#include <chrono>
#include <cstddef>
#include <string>

#include "bin/veltu_sample_app/library.hpp"

namespace sample_app {

// Everything one run of the sample app knows and changes; touched by one thread at a time.
struct AppState {
  Library library;
  TimePoint now{};  // the time of the request being answered
  // Library mode reads a long transcript in parts of about this many words.
  std::size_t part_words = 4000;
  // How long an admitted import stays "processing".
  std::chrono::seconds import_takes{20};
  int next_action_point = 1;
  int next_meeting = 1;

  Meeting* meeting(const std::string& id) { return library.find(id); }
};

// "No meeting with id \"m-9\"."
std::string no_meeting(const std::string& id);

}  // namespace sample_app
