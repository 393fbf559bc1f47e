// The replaced global allocation functions live in a file of their own: inlined
// into a test, g++ 12 takes the malloc/free pair for a mismatch with new/delete.
#include "tests/game/allocation_counter.h"

#include <cstdlib>
#include <new>

namespace dravik::test {

std::atomic<bool> countingAllocations{false};
std::atomic<long> allocationCount{0};

}  // namespace dravik::test

void* operator new(std::size_t size) {
    if (dravik::test::countingAllocations) ++dravik::test::allocationCount;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }
