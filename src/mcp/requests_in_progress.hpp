#pragma once

#include <asio/cancellation_signal.hpp>
#include <cstddef>
#include <memory>
#include <vector>

#include "mcp/json.hpp"

namespace mcp {

// One request being worked on: what cancelling it needs.
struct RequestInProgress {
  Json id;
  std::size_t line_bytes = 0;
  bool cancellable = true;  // until it is answered
  bool cancelled = false;
  asio::cancellation_signal signal;

  RequestInProgress* previous = nullptr;
  RequestInProgress* next = nullptr;
};

// The requests in progress, in a list whose entries are kept for reuse: a steady stream of
// requests allocates nothing here. Not thread-safe: the session's loop owns it.
class RequestsInProgress {
 public:
  RequestsInProgress() = default;
  RequestsInProgress(const RequestsInProgress&) = delete;
  RequestsInProgress& operator=(const RequestsInProgress&) = delete;

  RequestInProgress& add(Json id, std::size_t line_bytes);
  void remove(RequestInProgress& request);

  std::size_t count() const { return count_; }
  std::size_t line_bytes() const { return line_bytes_; }

  template <class Visit>
  void for_each(Visit visit) {
    for (RequestInProgress* request = first_; request != nullptr; request = request->next) {
      visit(*request);
    }
  }

 private:
  std::vector<std::unique_ptr<RequestInProgress>> entries_;  // as many as were ever in progress
  RequestInProgress* first_ = nullptr;                       // the requests in progress
  RequestInProgress* spare_ = nullptr;                       // entries free for reuse
  std::size_t count_ = 0;
  std::size_t line_bytes_ = 0;
};

}  // namespace mcp
