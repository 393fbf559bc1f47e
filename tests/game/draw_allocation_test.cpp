// drawCard allocates nothing, however many attempts it makes.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "game/steps.h"
#include "tests/game/game_test_support.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};

}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* memory = std::malloc(size == 0 ? 1 : size)) return memory;
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept { std::free(memory); }
void operator delete(void* memory, std::size_t) noexcept { std::free(memory); }

namespace dravik {
namespace {

TEST(DrawCardAllocation, ALongRedrawAllocatesNothing) {
    test::TempFolder folder;
    long clockCalls = 0;
    Console console(ConsoleParts{[&clockCalls] { return test::tickSeconds(clockCalls++); }, {},
                                 folder.path()});
    GameState state;
    state.cardUsed.fill(1);
    state.cardUsed[32] = 0;

    counting = true;
    drawCard(state, console);
    counting = false;

    EXPECT_EQ(allocations, 0);
    EXPECT_EQ(state.cardUsed[32], 1);
    EXPECT_GT(clockCalls, 1);
}

}  // namespace
}  // namespace dravik
