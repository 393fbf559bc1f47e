// Range reports, the loss tests and the loss sequence.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/steps.h"
#include "tests/game/game_test_support.h"
#include "tests/support/case_names.h"

namespace dravik {
namespace {

using namespace test;
using test::operator<<;

// A state in the middle of a run, card 9 the current card.
GameState midRun(Lines lines, float deathSkips, float nominalSkips) {
    // Every field a loss could reset is set to a value other than a new game's, so the expected
    // state in ALoss shows which fields checkLoss resets and which it keeps.
    GameState state;
    state.gameNumber = 3;
    state.score = 77;
    state.lineValue = lines;
    state.deathSkips = deathSkips;
    state.nominalSkips = nominalSkips;
    // The flags and usedCount are set independently of each other; a loss must clear every flag
    // but leave usedCount at 11.
    for (int k = 0; k < 12; ++k) state.cardUsed[k] = 1;
    state.usedCount = 11;
    state.draw = 9;
    state.cardSign = {minusSign, minusSign, minusSign};
    state.cardAmount = {2, 6, 5};
    return state;
}

// 0 and 40 are the inclusive ends of a line's range, and 0 is the lowest skip count that still
// plays. So checkLoss returns false, leaves the state as it was and prints nothing on the blank
// screen.
TEST(CheckLoss, InRangeAndSkipsAtZeroPrintNothingAndChangeNothing) {
    TestConsole t;
    GameState state = midRun({0, 40, 20}, 0, 0);
    const GameState before = state;

    EXPECT_FALSE(checkLoss(state, t.console));

    EXPECT_EQ(describe(state), describe(before));
    EXPECT_EQ(rowsOf(t.console), std::vector<std::string>(screenRows));
}

struct LossCase {
    const char* name;
    Lines lines;
    float deathSkips;
    float nominalSkips;
    std::vector<std::string> texts;
};

// Each case lists its texts in the order printed. Every line gone under comes first, in line
// order, before any line gone over. A line out of range is reported alone even when a skip count
// is also at -1. The texts are compared character for character.
const std::vector<LossCase> lossCases = {
    {"line 1 at -1", {-1, 20, 20}, 3, 9, {"line 1 went under"}},
    {"line 2 at 41", {20, 41, 20}, 3, 9, {"line 2 went over"}},
    {"lines 2 and 3 under", {18, -1, -10}, 3, 9, {"line 2 went under", "line 3 went under"}},
    {"line 1 over, line 3 under", {44, 12, -4}, 3, 9, {"line 3 went under", "line 1 went over"}},
    {"three lines out",
     {-1, 41, -5},
     3,
     9,
     {"line 1 went under", "line 3 went under", "line 2 went over"}},
    {"death skips at -1", {20, 20, 20}, -1, 9, {"your out of death skips"}},
    {"nominal skips at -1", {20, 20, 20}, 3, -1, {"your out of nomimal skips"}},
    {"a line out decides before a skip", {20, 20, 41}, -1, 9, {"line 3 went over"}},
};

class ALoss : public ::testing::TestWithParam<LossCase> {};

TEST_P(ALoss, PrintsItsTextsResetsTheGameAndWaitsForAKey) {
    const LossCase& c = GetParam();
    TestConsole t;
    GameState state = midRun(c.lines, c.deathSkips, c.nominalSkips);
    // A loss restores the lines, both skip counts and the card flags to a new game's values. It
    // keeps the score, game number, usedCount, draw and the card's signs and amounts.
    GameState expected = state;
    expected.lineValue = startLines;
    expected.deathSkips = deathSkipsPerGame;
    expected.nominalSkips = nominalSkipsPerGame;
    expected.cardUsed.fill(0);
    // The texts start at row 0 of the fresh console, and the rest of the screen stays as empty
    // rows.
    std::vector<std::string> expectedRows = c.texts;
    expectedRows.push_back("you lose");
    expectedRows.push_back("press any key to continue");
    expectedRows.resize(screenRows);
    std::vector<std::string> rowsAtWait;
    bool lost = false;

    // runStep runs checkLoss and, when the step waits for a key, calls the handler. The handler
    // records the screen at that moment and presses space so the step can finish.
    runStep(t.console, [&](Console& console) { lost = checkLoss(state, console); },
            {[&](HostConsole& console) {
                rowsAtWait = rowsOf(console);
                console.pressKey(Key::character(U' '));
            }});

    EXPECT_TRUE(lost);
    EXPECT_EQ(rowsAtWait, expectedRows);
    // The screen after the key press must equal the one at the wait, because the key only ends the
    // wait.
    EXPECT_EQ(rowsOf(t.console), expectedRows);
    EXPECT_EQ(describe(state), describe(expected));
}

INSTANTIATE_TEST_SUITE_P(CheckLoss, ALoss, ::testing::ValuesIn(lossCases), CaseName());

}  // namespace
}  // namespace dravik
