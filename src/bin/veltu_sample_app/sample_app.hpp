#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "bin/veltu_sample_app/app_state.hpp"
#include "bin/veltu_sample_app/request_args.hpp"

namespace sample_app {

struct SampleAppOptions {
  std::function<TimePoint()> clock = [] {
    return std::chrono::time_point_cast<std::chrono::milliseconds>(Clock::now());
  };
  std::size_t part_words = 4000;
  std::chrono::seconds import_takes{20};
};

// The desktop app's side of the bridge, over an in-memory library: one request line in, one
// answer line out. Changes last as long as the object. Not thread-safe: one caller at a time.
class SampleApp {
 public:
  explicit SampleApp(Library library, SampleAppOptions options = {});

  // The answer to one request line (without its line feed), as JSON text without a line feed.
  // Any line gets an answer: a request that does not fit gets a "failed" reply.
  std::string answer(std::string_view request_line);

  const Library& library() const { return state_.library; }

 private:
  Json answer_request(const Json& request);
  Json answer_tool(const Json& request, bool library_mode);

  SampleAppOptions options_;
  AppState state_;
};

}  // namespace sample_app
