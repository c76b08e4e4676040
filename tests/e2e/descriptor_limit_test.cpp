// The built binary under a small limit on open descriptors: calls beyond what the limit lets be
// connected at once wait for a descriptor within their own time limit, as for a busy app, and
// are not answered as if the app were not running.

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <string>

#include "e2e/bridge_session.hpp"
#include "support/descriptors.hpp"

namespace e2e {
namespace {

// The sanitizers' runtime needs descriptors of its own: its check of an object's dynamic type
// opens a pipe to learn whether memory is readable, so in a process out of descriptors it reports
// a fault that is not there and stops the server.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool sanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool sanitized = true;
#else
constexpr bool sanitized = false;
#endif
#else
constexpr bool sanitized = false;
#endif

using test_support::Behaviour;

constexpr int descriptor_limit = 1024;
constexpr int calls = 3000;
// Long enough that the calls of the first connections still hold their descriptors when the
// last calls start; three rounds of it stay well within the 10-second call limit.
constexpr auto app_delay = std::chrono::seconds(2);

// Close to the real 10-second call limit: in the suite that starts first and runs beside the rest.
TEST(RealTimeLimit, EveryCallInFlightUnderADescriptorLimitGetsTheAppsAnswer) {
  if (sanitized) {
    GTEST_SKIP() << "the sanitizers' runtime cannot work in a process out of descriptors";
  }
  // The stand-in holds the app's end of each connection the server can open at once.
  if (!test_support::allow_descriptors(2 * descriptor_limit + 256)) {
    GTEST_SKIP() << "this process may not open enough descriptors for the stand-in app";
  }
  test_support::StandInApp app;
  app.always(
      Behaviour::reply(R"({"kind":"text","message":"answered","isError":false})").after(app_delay));
  TempDir home;
  test_support::VeltuProcess veltu({"--db", app.db_path()}, {{"HOME", home.path()}},
                                   descriptor_limit);
  veltu.handshake();
  for (int id = 0; id < calls; ++id) {
    veltu.send({{"jsonrpc", "2.0"},
                {"id", id},
                {"method", "tools/call"},
                {"params", tools_call_params("get-meeting", {{"meeting_id", "m1"}})}});
  }
  // Answers by what they say, so that a failure shows how many calls went wrong and how.
  std::map<std::string, int> answers;
  int answered = 0;
  for (; answered < calls; ++answered) {
    const auto message = veltu.next_message();
    if (!message) {
      break;
    }
    ++answers[answer_of(*message).dump()];
  }
  EXPECT_EQ(answered, calls) << veltu.stderr_text().substr(0, 2000);
  EXPECT_EQ(answers, (std::map<std::string, int>{{text_result("answered", false).dump(), calls}}));
  EXPECT_EQ(app.requests().size(), static_cast<std::size_t>(calls));
  EXPECT_EQ(veltu.wait_exit(), 0);
}

}  // namespace
}  // namespace e2e
