// drawCard allocates nothing, however many attempts it makes.
#include <gtest/gtest.h>

#include "game/steps.h"
#include "tests/game/game_test_support.h"
#include "tests/support/heap_count.h"

namespace dravik {
namespace {

// With every card but 32 used, drawCard keeps redrawing until card 32 is named, reading the clock
// on each attempt. The counts taken just before and after cover only that draw. A nonzero count
// before it shows the counting is hooked in.
TEST(DrawCardAllocation, ALongRedrawAllocatesNothing) {
    test::TempFolder folder;
    long clockCalls = 0;
    HostConsole console(ConsoleParts{
        [&clockCalls] { return test::tickSeconds(clockCalls++); }, {}, folder.path()});
    GameState state;
    state.cardUsed.fill(1);
    state.cardUsed[32] = 0;

    const long long before = test::allocationCount();
    drawCard(state, console);
    const long long made = test::allocationCount() - before;

    EXPECT_GT(before, 0) << "the count of allocations is not hooked in";
    EXPECT_EQ(made, 0);
    EXPECT_EQ(state.cardUsed[32], 1);
    EXPECT_GT(clockCalls, 1);
}

}  // namespace
}  // namespace dravik
