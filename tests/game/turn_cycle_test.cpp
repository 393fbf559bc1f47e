// The answer's effect on lines, points and skips, and the start of a new game.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "game/card_table.h"
#include "game/steps.h"
#include "tests/game/game_test_support.h"

namespace dravik {
namespace {

using namespace test;

struct AnswerCase {
    const char* name;
    Lines lines;
    int card;
    float deathSkips;
    float nominalSkips;
    const char* answer;
    Lines linesAfter;
    float points;
    float deathSkipsAfter;
    float nominalSkipsAfter;
    Phase next;
};

const std::vector<AnswerCase> answerCases = {
    {"accept applies each line's change", {20, 20, 20}, 0, 3, 9, "y", {14, 24, 13}, 3, 3, 9, Phase::checkDeck},
    {"accept of a minus 0 leaves that line", {20, 20, 20}, 24, 3, 9, "y", {17, 20, 17}, 3, 3, 9, Phase::checkDeck},
    {"accept may take a line past 40", {38, 20, 20}, 6, 3, 9, "y", {45, 21, 23}, 3, 3, 9, Phase::checkDeck},
    {"accept may take lines below 0", {20, 3, 14}, 28, 3, 9, "y", {18, -1, -1}, 3, 3, 9, Phase::checkDeck},
    {"refusing a harmless card is a nominal skip", {20, 20, 20}, 0, 3, 9, "n", {20, 20, 20}, 1, 3, 8, Phase::checkDeck},
    {"exactly 40 is harmless", {35, 20, 20}, 1, 3, 9, "n", {35, 20, 20}, 1, 3, 8, Phase::checkDeck},
    {"exactly 0 is harmless", {6, 20, 20}, 0, 3, 9, "n", {6, 20, 20}, 1, 3, 8, Phase::checkDeck},
    {"a plus 0 on a line at 40 is harmless", {20, 20, 40}, 14, 3, 9, "n", {20, 20, 40}, 1, 3, 8, Phase::checkDeck},
    {"a card taking line 1 over costs a death skip", {36, 20, 20}, 1, 3, 9, "n", {36, 20, 20}, 0, 2, 9, Phase::checkDeck},
    {"a card taking line 3 under costs a death skip", {20, 20, 6}, 0, 3, 9, "n", {20, 20, 6}, 0, 2, 9, Phase::checkDeck},
    {"a card breaking two lines costs one death skip", {20, 3, 14}, 28, 3, 9, "n", {20, 3, 14}, 0, 2, 9, Phase::checkDeck},
    {"a death skip with none left leaves -1", {36, 20, 20}, 1, 0, 9, "n", {36, 20, 20}, 0, -1, 9, Phase::checkDeck},
    {"a nominal skip with none left leaves -1", {20, 20, 20}, 0, 3, 0, "n", {20, 20, 20}, 1, 3, -1, Phase::checkDeck},
    {"Y", {20, 20, 20}, 0, 3, 9, "Y", {20, 20, 20}, 0, 3, 9, Phase::checkLoss},
    {"N", {20, 20, 20}, 0, 3, 9, "N", {20, 20, 20}, 0, 3, 9, Phase::checkLoss},
    {"a blank before y", {20, 20, 20}, 0, 3, 9, " y", {20, 20, 20}, 0, 3, 9, Phase::checkLoss},
    {"a blank after n", {20, 20, 20}, 0, 3, 9, "n ", {20, 20, 20}, 0, 3, 9, Phase::checkLoss},
    {"yes", {20, 20, 20}, 0, 3, 9, "yes", {20, 20, 20}, 0, 3, 9, Phase::checkLoss},
    {"the empty answer", {20, 20, 20}, 0, 3, 9, "", {20, 20, 20}, 0, 3, 9, Phase::checkLoss},
};

TEST(ApplyAnswer, ChangesLinesPointsAndSkipsAsTheAnswerSays) {
    TestConsole t;
    for (const AnswerCase& c : answerCases) {
        SCOPED_TRACE(c.name);
        GameState state;
        state.gameNumber = 2;
        state.score = 40;
        state.lineValue = c.lines;
        state.deathSkips = c.deathSkips;
        state.nominalSkips = c.nominalSkips;
        state.cardUsed[c.card] = 1;
        state.usedCount = 1;
        state.draw = static_cast<float>(c.card);
        for (int i = 0; i < lineCount; ++i) {
            state.cardSign[i] = cardTable[c.card].line[i].sign;
            state.cardAmount[i] = cardTable[c.card].line[i].amount;
        }
        state.answer = c.answer;
        GameState expected = state;
        expected.lineValue = c.linesAfter;
        expected.score = state.score + c.points;
        expected.deathSkips = c.deathSkipsAfter;
        expected.nominalSkips = c.nominalSkipsAfter;

        EXPECT_EQ(applyAnswer(state, t.console), c.next);
        EXPECT_EQ(describe(state), describe(expected));
    }
}

TEST(CheckDeck, CountsTheFlagsAfreshAndKeepsTheGameWhileACardIsLeft) {
    TestConsole t;
    GameState state;
    state.gameNumber = 1;
    state.lineValue = {3, 38, 20};
    for (int k = 0; k < 5; ++k) state.cardUsed[k] = 1;
    state.usedCount = 33;
    GameState expected = state;
    expected.usedCount = 5;

    checkDeck(state, t.console);
    EXPECT_EQ(describe(state), describe(expected));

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
    state.lineValue = {45, 40, -2};
    state.deathSkips = -1;
    state.nominalSkips = -1;
    state.cardUsed.fill(1);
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
