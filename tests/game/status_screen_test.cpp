// The twelve status rows, as text.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/card_table.h"
#include "game/steps.h"
#include "tests/game/game_test_support.h"
#include "tests/support/case_names.h"

namespace dravik {
namespace {

using namespace test;
using test::operator<<;

// A run's first turn with card 0 drawn.
GameState firstTurn() {
    // These are card 0's signs and amounts (minus 6, plus 4, minus 7), set by hand; the score
    // stays at its default of 0.
    GameState state;
    state.gameNumber = 1;
    state.lineValue = startLines;
    state.deathSkips = deathSkipsPerGame;
    state.nominalSkips = nominalSkipsPerGame;
    state.cardUsed[0] = 1;
    state.cardSign = {minusSign, plusSign, minusSign};
    state.cardAmount = {6, 4, 7};
    return state;
}

TEST(StatusScreen, TheFirstScreenOfARun) {
    TestConsole t;
    // This text must be absent from the expected rows, so showStatus clears the screen before it
    // prints.
    t.console.printItem("left over from before");
    GameState state = firstTurn();

    showStatus(state, t.console);

    // Each current-line row is value / room, where room is 40 minus the value. Each new-line row
    // is the sign text, a blank, then the amount.
    std::vector<std::string> expected = {
        "dravik 2 game: 1 __score: 0",
        "current lines",
        "line 1: 20 / 20",
        "line 2: 20 / 20",
        "line 3: 20 / 20",
        "______________________",
        "new lines",
        "line 1:- 6",
        "line 2:+ 4",
        "line 3:- 7",
        "death skips left: 3",
        "nominal skips left: 9",
    };
    expected.resize(screenRows);
    EXPECT_EQ(rowsOf(t.console), expected);
    const ScreenView view = t.console.screen();
    // After twelve printed rows the cursor waits at the start of 0-based row 12, the row the
    // prompt uses in a whole run.
    EXPECT_EQ(view.cursorRow, 12);
    EXPECT_EQ(view.cursorColumn, 0);
    // showStatus also leaves each line's sign text and room in the state.
    EXPECT_EQ(state.signText, (std::array<std::string, lineCount>{"-", "+", "-"}));
    EXPECT_EQ(state.lineRoom, (std::array<float, lineCount>{20, 20, 20}));
}

struct RowCase {
    const char* name;
    std::function<void(GameState&)> change;  // to the first turn's state
    int row;                                 // 1-based
    const char* text;
};

const std::vector<RowCase> edgeRows = {
    {"line 1 at 40", [](GameState& s) { s.lineValue[0] = 40; }, 3, "line 1: 40 / 0"},
    {"line 2 at 0", [](GameState& s) { s.lineValue[1] = 0; }, 4, "line 2: 0 / 40"},
    {"line 3 at 5", [](GameState& s) { s.lineValue[2] = 5; }, 5, "line 3: 5 / 35"},
    {"line 2 minus 0", [](GameState& s) { s.cardSign[1] = minusSign, s.cardAmount[1] = 0; }, 9,
     "line 2:- 0"},
    {"line 3 plus 15", [](GameState& s) { s.cardSign[2] = plusSign, s.cardAmount[2] = 15; }, 10,
     "line 3:+ 15"},
    {"no death skip left", [](GameState& s) { s.deathSkips = 0; }, 11, "death skips left: 0"},
    {"no nominal skip left", [](GameState& s) { s.nominalSkips = 0; }, 12,
     "nominal skips left: 0"},
    {"game 3 with 102 points", [](GameState& s) { s.gameNumber = 3, s.score = 102; }, 1,
     "dravik 2 game: 3 __score: 102"},
};

class AStatusRow : public ::testing::TestWithParam<RowCase> {};

TEST_P(AStatusRow, AtTheEdgeOfItsRange) {
    const RowCase& c = GetParam();
    TestConsole t;
    GameState state = firstTurn();
    c.change(state);
    showStatus(state, t.console);
    EXPECT_EQ(rowsOf(t.console)[c.row - 1], c.text);
}

INSTANTIATE_TEST_SUITE_P(StatusScreen, AStatusRow, ::testing::ValuesIn(edgeRows), CaseName());

TEST(StatusScreen, ASignOfAnotherValueKeepsTheTextBefore) {
    TestConsole t;
    GameState state = firstTurn();
    // 2 is neither plusSign nor minusSign; on a state whose signText is still at its default, the
    // row shows no sign before the blank.
    state.cardSign[0] = 2;
    showStatus(state, t.console);
    EXPECT_EQ(rowsOf(t.console)[7], "line 1: 6");

    state.cardSign[0] = plusSign;
    showStatus(state, t.console);
    state.cardSign[0] = 7;
    showStatus(state, t.console);
    EXPECT_EQ(rowsOf(t.console)[7], "line 1:+ 6");
}

TEST(StatusScreen, ANumberItemCarriesItsBlankThroughTheFitRule) {
    TestConsole t;
    // After 77 characters the row has no room for the three-character item " 20", so it moves
    // whole, leading blank included, to the next row.
    t.console.printItem(std::string(77, 'x'));

    printNumberItem(t.console, 20);

    const std::vector<std::string> rows = rowsOf(t.console, 2);
    EXPECT_EQ(rows[0], std::string(77, 'x'));
    EXPECT_EQ(rows[1], " 20");
    EXPECT_EQ(t.console.screen().cursorColumn, 4);
}

}  // namespace
}  // namespace dravik
