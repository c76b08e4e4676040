/*
 * Keeps requests in progress in a doubly linked list, with new entries at the front. Removed
 * entries go onto a singly linked spare list and are reused first, so entries_ grows only when
 * more requests run at once than ever before. The count and the total of line bytes are adjusted
 * on each add and remove.
 */
#include "mcp/requests_in_progress.hpp"

#include <utility>

namespace mcp {

RequestInProgress& RequestsInProgress::add(Json id, std::size_t line_bytes) {
  RequestInProgress* request = spare_;
  if (request != nullptr) {
    spare_ = request->next;
  } else {
    request = entries_.emplace_back(std::make_unique<RequestInProgress>()).get();
  }
  request->id = std::move(id);
  request->line_bytes = line_bytes;
  request->cancellable = true;
  request->cancelled = false;
  request->previous = nullptr;
  request->next = first_;
  if (first_ != nullptr) {
    first_->previous = request;
  }
  first_ = request;
  ++count_;
  line_bytes_ += line_bytes;
  return *request;
}

void RequestsInProgress::remove(RequestInProgress& request) {
  if (request.previous != nullptr) {
    request.previous->next = request.next;
  } else {
    first_ = request.next;
  }
  if (request.next != nullptr) {
    request.next->previous = request.previous;
  }
  --count_;
  line_bytes_ -= request.line_bytes;
  // A spare entry keeps no request id. Its flags are reset only when add reuses it.
  request.id = nullptr;
  request.next = spare_;
  request.previous = nullptr;
  spare_ = &request;
}

}  // namespace mcp
