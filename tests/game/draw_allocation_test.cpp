// drawCard allocates nothing, however many attempts it makes.
#include <gtest/gtest.h>

#include "game/steps.h"
#include "tests/game/allocation_counter.h"
#include "tests/game/game_test_support.h"

namespace dravik {
namespace {

TEST(DrawCardAllocation, ALongRedrawAllocatesNothing) {
    test::TempFolder folder;
    long clockCalls = 0;
    HostConsole console(ConsoleParts{[&clockCalls] { return test::tickSeconds(clockCalls++); }, {},
                                 folder.path()});
    GameState state;
    state.cardUsed.fill(1);
    state.cardUsed[32] = 0;

    test::countingAllocations = true;
    drawCard(state, console);
    test::countingAllocations = false;

    EXPECT_EQ(test::allocationCount, 0);
    EXPECT_EQ(state.cardUsed[32], 1);
    EXPECT_GT(clockCalls, 1);
}

}  // namespace
}  // namespace dravik
