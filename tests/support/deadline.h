// How long a test waits for the game before it counts as stuck.
#pragma once

#include <chrono>

namespace dravik::test {

inline constexpr std::chrono::milliseconds deadline = std::chrono::seconds(10);

}  // namespace dravik::test
