#include "mcp_bridge/descriptor_waiters.hpp"

#include <gtest/gtest.h>

#include <asio/co_spawn.hpp>
#include <asio/error.hpp>
#include <asio/strand.hpp>
#include <asio/thread_pool.hpp>
#include <asio/use_future.hpp>
#include <cerrno>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "support/patience.hpp"

namespace mcp_bridge::descriptor_waiters {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::patience;

// As Asio reports them, and as the system's own category does.
TEST(OutOfDescriptors, OnlyTheProcessAndSystemLimits) {
  for (const std::error_category* system :
       {&asio::error::get_system_category(), &std::system_category()}) {
    EXPECT_TRUE(out_of_descriptors({EMFILE, *system})) << system->name();
    EXPECT_TRUE(out_of_descriptors({ENFILE, *system})) << system->name();
    EXPECT_FALSE(out_of_descriptors({ENOBUFS, *system})) << system->name();
    EXPECT_FALSE(out_of_descriptors({ECONNREFUSED, *system})) << system->name();
  }
  EXPECT_TRUE(out_of_descriptors(asio::error::no_descriptors));
  EXPECT_FALSE(out_of_descriptors({EMFILE, std::generic_category()}));
  EXPECT_FALSE(out_of_descriptors({}));
}

// Waiters that would otherwise wait far longer than any test: what ends their wait is a wake.
class Waiting : public ::testing::Test {
 protected:
  // A waiter on its own strand, in the queue once `joined` is ready; it notes its name when
  // its wait ends and leaves the queue at once.
  std::future<void> waiter(const std::string& name) {
    std::promise<void> joined;
    auto in_queue = joined.get_future();
    auto done = asio::co_spawn(
        asio::make_strand(pool_),
        [this, name, joined = std::move(joined)]() mutable -> asio::awaitable<void> {
          Place place(co_await asio::this_coro::executor);
          joined.set_value();
          co_await place.wait(Clock::now() + 1h);
          const std::lock_guard lock(mutex_);
          woken_.push_back(name);
        },
        asio::use_future);
    in_queue.wait();
    return done;
  }

  std::vector<std::string> woken() {
    const std::lock_guard lock(mutex_);
    return woken_;
  }

  asio::thread_pool pool_{2};
  std::mutex mutex_;
  std::vector<std::string> woken_;
};

// One release wakes the oldest waiter; leaving with its descriptor, that one wakes the next,
// which may find one freed meanwhile.
TEST_F(Waiting, AReleaseWakesTheOldestAndEachLeaverTheNext) {
  auto first = waiter("first");
  auto second = waiter("second");
  EXPECT_EQ(first.wait_for(100ms), std::future_status::timeout);
  released();
  ASSERT_EQ(first.wait_for(patience), std::future_status::ready);
  ASSERT_EQ(second.wait_for(patience), std::future_status::ready);
  EXPECT_EQ(woken(), (std::vector<std::string>{"first", "second"}));
}

// A release while nobody waits is kept for no one: a later waiter's wait ends at its own time.
TEST_F(Waiting, EndsAtItsOwnTimeWithoutARelease) {
  released();
  auto ends = asio::co_spawn(
      asio::make_strand(pool_),
      []() -> asio::awaitable<Clock::duration> {
        Place place(co_await asio::this_coro::executor);
        const auto start = Clock::now();
        co_await place.wait(start + 50ms);
        co_return Clock::now() - start;
      },
      asio::use_future);
  ASSERT_EQ(ends.wait_for(patience), std::future_status::ready);
  EXPECT_GE(ends.get(), 50ms);
}

}  // namespace
}  // namespace mcp_bridge::descriptor_waiters
