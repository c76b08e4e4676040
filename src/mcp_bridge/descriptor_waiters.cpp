#include "mcp_bridge/descriptor_waiters.hpp"

#include <asio/error.hpp>
#include <asio/post.hpp>
#include <asio/steady_timer.hpp>
#include <asio/use_awaitable.hpp>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <optional>
#include <utility>

#include "asio_compat/asio_compat.hpp"

namespace mcp_bridge::descriptor_waiters {

// Its links and `woken` belong to the queue's lock; its bell is rung on the waiter's strand.
struct Waiter {
  asio::any_io_executor executor;
  // Cancelled to wake the waiter; held weakly by a wake on its way.
  std::shared_ptr<asio::steady_timer> bell;
  bool woken = false;
  Waiter* previous = nullptr;
  Waiter* next = nullptr;
};

namespace {

// A wake on its way to a waiter's strand.
struct Wake {
  asio::any_io_executor executor;
  std::weak_ptr<asio::steady_timer> bell;

  // Called from destructors: a wake that cannot be posted (no memory) is left to the waiter's
  // own poll.
  void deliver() && noexcept {
    try {
      asio::post(executor, [bell = std::move(bell)] {
        if (const auto alive = bell.lock()) {
          alive->cancel();
        }
      });
    } catch (const std::exception&) {
    }
  }
};

class Queue {
 public:
  void join(Waiter& waiter) {
    const std::lock_guard lock(mutex_);
    waiter.previous = last_;
    (last_ != nullptr ? last_->next : first_) = &waiter;
    last_ = &waiter;
    waiting_.fetch_add(1);
  }

  void leave(Waiter& waiter) {
    std::optional<Wake> wake;
    {
      const std::lock_guard lock(mutex_);
      (waiter.previous != nullptr ? waiter.previous->next : first_) = waiter.next;
      (waiter.next != nullptr ? waiter.next->previous : last_) = waiter.previous;
      waiting_.fetch_sub(1);
      wake = take_oldest_unwoken();
    }
    if (wake) {
      std::move(*wake).deliver();
    }
  }

  void rearm(Waiter& waiter) {
    const std::lock_guard lock(mutex_);
    waiter.woken = false;
  }

  void released() {
    if (waiting_.load() == 0) {
      return;
    }
    std::optional<Wake> wake;
    {
      const std::lock_guard lock(mutex_);
      wake = take_oldest_unwoken();
    }
    if (wake) {
      std::move(*wake).deliver();
    }
  }

 private:
  std::optional<Wake> take_oldest_unwoken() {
    for (Waiter* waiter = first_; waiter != nullptr; waiter = waiter->next) {
      if (!waiter->woken) {
        waiter->woken = true;
        return Wake{waiter->executor, waiter->bell};
      }
    }
    return std::nullopt;
  }

  std::mutex mutex_;
  Waiter* first_ = nullptr;
  Waiter* last_ = nullptr;
  // Read without the lock by every exchange that closes its socket.
  std::atomic<std::size_t> waiting_{0};
};

Queue& queue() {
  static Queue instance;
  return instance;
}

}  // namespace

bool out_of_descriptors(const std::error_code& ec) {
  // Asio reports the system's errors in a category of its own.
  const bool from_system = ec.category() == asio::error::get_system_category() ||
                           ec.category() == std::system_category();
  return from_system && (ec.value() == EMFILE || ec.value() == ENFILE);
}

void released() {
  queue().released();
}

Place::Place(const asio::any_io_executor& executor)
    : waiter_(std::make_unique<Waiter>(
          Waiter{executor, std::make_shared<asio::steady_timer>(executor)})) {
  queue().join(*waiter_);
}

Place::~Place() {
  queue().leave(*waiter_);
}

asio::awaitable<void> Place::wait(std::chrono::steady_clock::time_point until) {
  waiter_->bell->expires_at(until);
  // Ends at `until` or aborted by a wake.
  (void)co_await waiter_->bell->async_wait(asio_compat::as_tuple(asio::use_awaitable));
  queue().rearm(*waiter_);
}

}  // namespace mcp_bridge::descriptor_waiters
