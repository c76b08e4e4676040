/*
 * Races eight threads offering different client identities against eight threads reading the cell,
 * all released together by one latch. It checks that exactly one offer is accepted, that no reader
 * sees a name paired with another offer's version, and that a later offer is refused.
 */
#include "mcp_bridge/identity_cell.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>
#include <vector>

namespace mcp_bridge {
namespace {

TEST(IdentityCell, KeepsTheFirstOfferAmongRacingOffersAndReaders) {
  IdentityCell cell;
  constexpr int writers = 8;
  std::latch start(1);
  std::atomic<int> filled{0};
  std::atomic<int> torn{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < writers; ++i) {
    threads.emplace_back([&, i] {
      start.wait();
      // Each offer pairs "client-i" with version "i", so any mismatch a reader sees means parts of
      // two offers were mixed.
      if (cell.offer({"client-" + std::to_string(i), std::to_string(i)})) {
        ++filled;
      }
    });
    threads.emplace_back([&] {
      start.wait();
      for (int reads = 0; reads < 1000; ++reads) {
        // A reader sees nothing or a whole identity whose two parts belong together.
        if (const ClientIdentity* seen = cell.get();
            seen && seen->name != "client-" + *seen->version) {
          ++torn;
        }
      }
    });
  }
  start.count_down();
  for (auto& thread : threads) {
    thread.join();
  }
  EXPECT_EQ(filled.load(), 1);
  EXPECT_EQ(torn.load(), 0);
  ASSERT_NE(cell.get(), nullptr);
  EXPECT_FALSE(cell.offer({"late", std::nullopt}));
  // The kept identity must still be one writer's matching pair after the refused late offer.
  EXPECT_EQ(cell.get()->name, "client-" + cell.get()->version.value());
}

}  // namespace
}  // namespace mcp_bridge
