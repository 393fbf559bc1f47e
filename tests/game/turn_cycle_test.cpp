// The answer's effect on lines, points and skips, and the start of a new game.
#include <gtest/gtest.h>

#include <array>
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

// The lines and skips an answer meets or leaves.
struct Standing {
    // The defaults are a new game's lines and skip counts, so a case names only what its card
    // changes.
    Lines lines = startLines;
    float deathSkips = deathSkipsPerGame;
    float nominalSkips = nominalSkipsPerGame;
};

// A row names only what differs from the usual: lines and skips as a game
// starts them, no points, and checkDeck next.
struct AnswerCase {
    const char* name = "";
    int card = 0;
    Standing before = {};
    const char* answer = "";
    Standing after = {};
    // These are points added to the score: 3 for an accepted card, 1 for a refusal paid with a
    // nominal skip, and 0 for one paid with a death skip.
    float points = 0;
    // checkDeck follows a "y" or "n"; every other answer returns checkLoss and changes nothing.
    Phase next = Phase::checkDeck;
};

const std::vector<AnswerCase> answerCases = {
    {.name = "accept applies each line's change",
     .card = 0,
     .answer = "y",
     .after = {.lines = {14, 24, 13}},
     .points = 3},
    {.name = "accept of a minus 0 leaves that line",
     .card = 24,
     .answer = "y",
     .after = {.lines = {17, 20, 17}},
     .points = 3},
    {.name = "accept may take a line past 40",
     .card = 6,
     .before = {.lines = {38, 20, 20}},
     .answer = "y",
     .after = {.lines = {45, 21, 23}},
     .points = 3},
    {.name = "accept may take lines below 0",
     .card = 28,
     .before = {.lines = {20, 3, 14}},
     .answer = "y",
     .after = {.lines = {18, -1, -1}},
     .points = 3},
    {.name = "refusing a harmless card is a nominal skip",
     .card = 0,
     .answer = "n",
     .after = {.nominalSkips = 8},
     .points = 1},
    {.name = "exactly 40 is harmless",
     .card = 1,
     .before = {.lines = {35, 20, 20}},
     .answer = "n",
     .after = {.lines = {35, 20, 20}, .nominalSkips = 8},
     .points = 1},
    {.name = "exactly 0 is harmless",
     .card = 0,
     .before = {.lines = {6, 20, 20}},
     .answer = "n",
     .after = {.lines = {6, 20, 20}, .nominalSkips = 8},
     .points = 1},
    {.name = "a plus 0 on a line at 40 is harmless",
     .card = 14,
     .before = {.lines = {20, 20, 40}},
     .answer = "n",
     .after = {.lines = {20, 20, 40}, .nominalSkips = 8},
     .points = 1},
    {.name = "a card taking line 1 over costs a death skip",
     .card = 1,
     .before = {.lines = {36, 20, 20}},
     .answer = "n",
     .after = {.lines = {36, 20, 20}, .deathSkips = 2}},
    {.name = "a card taking line 3 under costs a death skip",
     .card = 0,
     .before = {.lines = {20, 20, 6}},
     .answer = "n",
     .after = {.lines = {20, 20, 6}, .deathSkips = 2}},
    {.name = "a card breaking two lines costs one death skip",
     .card = 28,
     .before = {.lines = {20, 3, 14}},
     .answer = "n",
     .after = {.lines = {20, 3, 14}, .deathSkips = 2}},
    {.name = "a death skip with none left leaves -1",
     .card = 1,
     .before = {.lines = {36, 20, 20}, .deathSkips = 0},
     .answer = "n",
     .after = {.lines = {36, 20, 20}, .deathSkips = -1}},
    {.name = "a nominal skip with none left leaves -1",
     .card = 0,
     .before = {.nominalSkips = 0},
     .answer = "n",
     .after = {.nominalSkips = -1},
     .points = 1},
    {.name = "Y", .card = 0, .answer = "Y", .next = Phase::checkLoss},
    {.name = "N", .card = 0, .answer = "N", .next = Phase::checkLoss},
    {.name = "a blank before y", .card = 0, .answer = " y", .next = Phase::checkLoss},
    {.name = "a blank after n", .card = 0, .answer = "n ", .next = Phase::checkLoss},
    {.name = "yes", .card = 0, .answer = "yes", .next = Phase::checkLoss},
    {.name = "the empty answer", .card = 0, .answer = "", .next = Phase::checkLoss},
};

class AnAnswer : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnAnswer, ChangesLinesPointsAndSkipsAsItSays) {
    const AnswerCase& c = GetParam();
    TestConsole t;
    // This builds a mid-run state: game 2 with 40 points, with the case's card drawn and marked as
    // the only used card.
    GameState state;
    state.gameNumber = 2;
    state.score = 40;
    state.lineValue = c.before.lines;
    state.deathSkips = c.before.deathSkips;
    state.nominalSkips = c.before.nominalSkips;
    state.cardUsed[c.card] = 1;
    state.usedCount = 1;
    state.draw = static_cast<float>(c.card);
    // The card's signs and amounts are copied from cardTable, as a draw would leave them, so each
    // case names only a card number.
    for (int i = 0; i < lineCount; ++i) {
        state.cardSign[i] = cardTable[c.card].line[i].sign;
        state.cardAmount[i] = cardTable[c.card].line[i].amount;
    }
    state.answer = c.answer;
    // Only the lines, score and skips may change; everything else, the answer included, must come
    // back as it was.
    GameState expected = state;
    expected.lineValue = c.after.lines;
    expected.score = state.score + c.points;
    expected.deathSkips = c.after.deathSkips;
    expected.nominalSkips = c.after.nominalSkips;

    EXPECT_EQ(applyAnswer(state, t.console), c.next);
    EXPECT_EQ(describe(state), describe(expected));
}

INSTANTIATE_TEST_SUITE_P(ApplyAnswer, AnAnswer, ::testing::ValuesIn(answerCases), CaseName());

TEST(CheckDeck, CountsTheFlagsAfreshAndKeepsTheGameWhileACardIsLeft) {
    TestConsole t;
    GameState state;
    state.gameNumber = 1;
    state.lineValue = {3, 38, 20};
    // Five flags are set while usedCount claims 33, so checkDeck must recount the flags and get 5.
    for (int k = 0; k < 5; ++k) state.cardUsed[k] = 1;
    state.usedCount = 33;
    GameState expected = state;
    expected.usedCount = 5;

    checkDeck(state, t.console);
    EXPECT_EQ(describe(state), describe(expected));

    // With all flags set but card 17's, 32 cards are used and one is left, so the game number,
    // lines and skips stay untouched.
    state.cardUsed.fill(1);
    state.cardUsed[17] = 0;
    expected = state;
    expected.usedCount = 32;
    checkDeck(state, t.console);
    EXPECT_EQ(describe(state), describe(expected));
}

TEST(CheckDeck, AFullDeckBeginsTheNextGameWithTheScoreCarriedOver) {
    TestConsole t;
    GameState state;
    state.gameNumber = 4;
    state.score = 210;
    // Lines out of range and both skip counts at -1 do not stop a full deck from starting the next
    // game.
    state.lineValue = {45, 40, -2};
    state.deathSkips = -1;
    state.nominalSkips = -1;
    state.cardUsed.fill(1);
    // Game 4 becomes game 5 with start lines, full skips, a cleared deck and usedCount 0, while
    // the 210 points carry over.
    GameState expected = state;
    expected.gameNumber = 5;
    expected.lineValue = startLines;
    expected.deathSkips = deathSkipsPerGame;
    expected.nominalSkips = nominalSkipsPerGame;
    expected.cardUsed.fill(0);
    expected.usedCount = 0;

    checkDeck(state, t.console);
    EXPECT_EQ(describe(state), describe(expected));
}

}  // namespace
}  // namespace dravik
