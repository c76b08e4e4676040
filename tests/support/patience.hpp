#pragma once

#include <chrono>

namespace test_support {

// How long a test waits for something that should come promptly. A passing test waits only as
// long as the event takes, so this is generous: a loaded machine must never fail a test.
inline constexpr std::chrono::seconds patience{30};

// How much later than its deadline a timer may be seen to fire on a loaded machine.
inline constexpr std::chrono::seconds lateness{10};

}  // namespace test_support
