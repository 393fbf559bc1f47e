// Counts the program's heap allocations while counting is on.
#pragma once

#include <atomic>

namespace dravik::test {

extern std::atomic<bool> countingAllocations;
extern std::atomic<long> allocationCount;

}  // namespace dravik::test
