// Whole runs of the real game on a test console: scripted cards and keys,
// checked on the screen, in the state and in "hiscore.dat".
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "game/card_table.h"
#include "tests/game/game_run.h"
#include "tests/support/case_names.h"

namespace dravik {
namespace {

using namespace test;
using test::operator<<;

// The cast to int drops any fraction, and the leading blank matches how the game prints a number:
// 20 becomes " 20".
std::string number(float value) { return " " + std::to_string(static_cast<int>(value)); }

// The status screen and the prompt, for whole values of 0 or more.
std::vector<std::string> statusScreen(float game, float score, Lines lines, int card,
                                      float deathSkips, float nominalSkips) {
    // The rows follow the order showStatus prints them, with the prompt added on the thirteenth
    // row. The new-line rows come from cardTable, so the card number alone fixes them.
    std::vector<std::string> rows = {"dravik 2 game:" + number(game) + " __score:" + number(score),
                                     "current lines"};
    for (int i = 0; i < lineCount; ++i) {
        rows.push_back("line " + std::to_string(i + 1) + ":" + number(lines[i]) + " /" +
                       number(lineTop - lines[i]));
    }
    rows.push_back("______________________");
    rows.push_back("new lines");
    for (int i = 0; i < lineCount; ++i) {
        const LineChange& change = cardTable[card].line[i];
        // Any sign other than plusSign is drawn as "-".
        rows.push_back("line " + std::to_string(i + 1) + ":" +
                       (change.sign == plusSign ? "+" : "-") + number(change.amount));
    }
    rows.push_back("death skips left:" + number(deathSkips));
    rows.push_back("nominal skips left:" + number(nominalSkips));
    rows.push_back("accept(y/n)?");
    rows.resize(screenRows);
    return rows;
}

std::vector<std::string> firstScreen(int card) {
    return statusScreen(1, 0, startLines, card, deathSkipsPerGame, nominalSkipsPerGame);
}

// This is the table after one loss in a fresh folder: the first of twelve places holds the score
// and game count, and the other eleven are zero.
std::vector<std::string> highScoreScreen(float score, float gameNumber) {
    std::vector<std::string> rows = {
        "hi scores", "1st. - score:" + number(score) + " games:" + number(gameNumber)};
    const char* const ordinals[] = {"2nd", "3rd", "4th",  "5th",  "6th", "7th",
                                    "8th", "9th", "10th", "11th", "12th"};
    for (const char* ordinal : ordinals)
        rows.push_back(std::string(ordinal) + ". - score: 0 games: 0");
    rows.push_back("press any key to play again");
    rows.resize(screenRows);
    return rows;
}

// The screen at a loss: the last status screen, its answer line, then the texts.
std::vector<std::string> lossScreen(std::vector<std::string> status, const std::string& answer,
                                    const std::vector<std::string>& texts) {
    status[12] += " " + answer;
    std::copy(texts.begin(), texts.end(), status.begin() + 13);
    return status;
}

void expectRunStart(const GameState& state) {
    EXPECT_EQ(state.gameNumber, 1);
    EXPECT_EQ(state.score, 0);
    EXPECT_EQ(state.lineValue, startLines);
    EXPECT_EQ(state.deathSkips, deathSkipsPerGame);
    EXPECT_EQ(state.nominalSkips, nominalSkipsPerGame);
}

using WholeRun = GameRun;

TEST_F(WholeRun, TheFirstScreenAndNoFileBeforeALoss) {
    // start(0) draws card 0 as the run's first card.
    start(0);

    std::vector<std::string> firstScreen = {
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
        "accept(y/n)?",
    };
    firstScreen.resize(screenRows);  // the rows below stay blank
    EXPECT_EQ(rows(), firstScreen);
    const ScreenView view = console.screen();
    EXPECT_EQ(view.cursorRow, 12);
    // Column 13 is just past "accept(y/n)?" (columns 0 to 11) and the blank at column 12, where
    // the answer is typed.
    EXPECT_EQ(view.cursorColumn, 13);
    EXPECT_TRUE(view.cursorVisible);
    expectRunStart(state);
    // In these runs the high-score file appears only after a loss reaches the high-score table.
    EXPECT_FALSE(fs::exists(t.highScoreFile()));
}

struct OtherAnswerCase {
    const char* name;
    const char* answer;
};

// None of these answers is accepted as "y" or "n".
const std::vector<OtherAnswerCase> otherAnswers = {
    {"Y", "Y"},     {"N", "N"},   {"a blank before y", " y"}, {"a blank after y", "y "},
    {"yes", "yes"}, {"no", "no"}, {"the empty answer", ""},
};

class AnotherAnswer : public WholeRun, public ::testing::WithParamInterface<OtherAnswerCase> {};

TEST_P(AnotherAnswer, ShowsTheSameCardAgain) {
    start(0);
    const std::vector<std::string> screen = rows();
    GameState expected = state;
    expected.answer = GetParam().answer;
    // If the count of clock reads is unchanged after the answer, the step read the clock no
    // further.
    const int clockCalls = t.clock.calls();

    answer(GetParam().answer);

    // The same status screen and prompt stay, and only state.answer takes the typed text.
    EXPECT_EQ(rows(), screen);
    EXPECT_EQ(describe(state), describe(expected));
    EXPECT_EQ(t.clock.calls(), clockCalls);
}

INSTANTIATE_TEST_SUITE_P(WholeRun, AnotherAnswer, ::testing::ValuesIn(otherAnswers), CaseName());

TEST_F(WholeRun, AQuotedYAccepts) {
    start(0);

    answer("\"y\"", 5);

    EXPECT_EQ(state.answer, "y");
    EXPECT_EQ(rows(), statusScreen(1, 3, {14, 24, 13}, 5, deathSkipsPerGame, nominalSkipsPerGame));
}

// Game 1 spends every skip and refuses its 33rd card with no nominal skip
// left; game 2 accepts its 33rd card, taking line 1 from 30 to 45.
const std::vector<Turn> gameOne = {
    {7, "y"},  {31, "y"}, {9, "y"},  {15, "y"}, {19, "y"}, {8, "y"},  {18, "y"},
    {28, "n"}, {27, "n"}, {26, "n"}, {17, "n"}, {21, "n"}, {6, "y"},  {16, "y"},
    {24, "n"}, {4, "y"},  {10, "n"}, {0, "y"},  {2, "y"},  {1, "n"},  {25, "n"},
    {32, "n"}, {12, "y"}, {20, "y"}, {5, "y"},  {14, "y"}, {22, "n"}, {13, "y"},
    {23, "y"}, {11, "y"}, {29, "y"}, {30, "n"}, {3, "n"}};
const std::vector<Turn> gameTwo = {
    {16, "n"}, {27, "y"}, {6, "n"},  {5, "y"},  {17, "n"}, {15, "n"}, {19, "n"},
    {2, "n"},  {10, "n"}, {7, "y"},  {13, "n"}, {31, "n"}, {20, "y"}, {9, "y"},
    {11, "y"}, {8, "y"},  {3, "y"},  {28, "y"}, {29, "n"}, {1, "y"},  {25, "y"},
    {26, "y"}, {32, "y"}, {12, "y"}, {0, "y"},  {22, "n"}, {14, "y"}, {21, "y"},
    {18, "n"}, {24, "y"}, {4, "y"},  {23, "y"}, {30, "y"}};

std::vector<Turn> firstTurns(const std::vector<Turn>& turns, std::size_t count) {
    return {turns.begin(), turns.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST_F(WholeRun, TheAnswerToAGamesThirtyThirdCardNeverLoses) {
    start(gameOne[0].card);
    // "yes" is not accepted, so card 7 stays on screen and the first scripted turn still answers
    // it.
    answer("yes");

    play(firstTurns(gameOne, 32), gameOne[32].card);
    EXPECT_EQ(rows(), statusScreen(1, 69, {38, 28, 7}, 3, 0, 0));
    // Refusing card 3 with no nominal skip left would give -1, yet the full deck starts game 2
    // instead of a loss. The refusal's point still counts (70), and the lines and skips are
    // restored.
    play({gameOne[32]}, gameTwo[0].card);
    EXPECT_EQ(rows(), statusScreen(2, 70, startLines, gameTwo[0].card, deathSkipsPerGame,
                                   nominalSkipsPerGame));

    play(firstTurns(gameTwo, 32), gameTwo[32].card);
    EXPECT_EQ(rows(), statusScreen(2, 139, {30, 29, 36}, 30, 0, 0));
    play({gameTwo[32]}, 0);
    EXPECT_EQ(rows(), statusScreen(3, 142, startLines, 0, deathSkipsPerGame, nominalSkipsPerGame));
    EXPECT_FALSE(fs::exists(t.highScoreFile()));
}

TEST_F(WholeRun, ABrokenLineLosesAfterTheNextDrawAndANewRunFollowsTheTable) {
    // Card 28 is minus 2, 4 and 15 (see the lines-below-0 answer case), so the start lines become
    // 18, 16, 5, and card 29 is drawn next.
    start(28);
    answer("y", 29);
    const std::vector<std::string> lastStatus = rows();
    answer("y");

    EXPECT_EQ(rows(), lossScreen(lastStatus, "y",
                                 {"line 3 went under", "you lose", "press any key to continue"}));
    // The score of 6 is two accepts at 3 points each. The loss has already cleared the card flags,
    // but the game number stays 1 and no file exists until the key press.
    EXPECT_EQ(state.score, 6);
    EXPECT_EQ(state.gameNumber, 1);
    EXPECT_EQ(state.cardUsed, (std::array<float, deckSize>{}));
    EXPECT_FALSE(fs::exists(t.highScoreFile()));

    pressKey(U' ');
    EXPECT_EQ(rows(), highScoreScreen(6, 1));
    EXPECT_TRUE(isOpenHere(t.highScoreFile()));
    // The expected file is 99 bytes, all zero except the score 6 at offset 4 and the game count 1
    // at offset 8.
    Bytes expected(99, 0);
    putFloat(expected, 4, 6);
    putFloat(expected, 8, 1);
    EXPECT_EQ(readBytes(t.highScoreFile()), expected);

    // Card 0 is queued for the draw after the key at the high-score table, and the file must be
    // closed once the new run has started.
    drawNext({0});
    pressKey(U' ');
    EXPECT_EQ(rows(), firstScreen(0));
    expectRunStart(state);
    // Only the newly drawn card is marked used.
    EXPECT_EQ(std::count(state.cardUsed.begin(), state.cardUsed.end(), 1.0f), 1);
    EXPECT_FALSE(isOpenHere(t.highScoreFile()));
}

TEST_F(WholeRun, AFourthDeathSkipLosesWithItsTexts) {
    // Card 30 is accepted for 3 points, then cards 22, 27 and 6 are refused with a line that would
    // go out of range, spending all three death skips.
    start(30);
    answer("y", 22);
    play({{22, "n"}, {27, "n"}, {6, "n"}}, 13);
    const std::vector<std::string> lastStatus = rows();
    EXPECT_EQ(lastStatus[10], "death skips left: 0");
    // Refusing card 13 needs a fourth death skip, which leaves -1 and loses; the score stays 3
    // because death skips add nothing.
    answer("n");

    EXPECT_EQ(rows(),
              lossScreen(lastStatus, "n",
                         {"your out of death skips", "you lose", "press any key to continue"}));
    pressKey(U' ');
    EXPECT_EQ(rows(), highScoreScreen(3, 1));
}

TEST_F(WholeRun, ATenthNominalSkipLosesWithItsTextsAndItsPointCounts) {
    start(0);
    // Cards 0 to 8 are refused as nominal skips, giving 9 points and leaving none.
    play(
        {{0, "n"}, {1, "n"}, {2, "n"}, {3, "n"}, {4, "n"}, {5, "n"}, {6, "n"}, {7, "n"}, {8, "n"}},
        9);
    const std::vector<std::string> lastStatus = rows();
    // The tenth refusal leaves -1 and loses, yet its point is still added, so the table shows 10.
    answer("n");

    EXPECT_EQ(rows(),
              lossScreen(lastStatus, "n",
                         {"your out of nomimal skips", "you lose", "press any key to continue"}));
    pressKey(U' ');
    EXPECT_EQ(rows(), highScoreScreen(10, 1));
}

TEST_F(WholeRun, KeysTypedAtTheTwoKeyWaitsMakeTheNewRunsFirstAnswer) {
    start(28);
    answer("y", 29);
    answer("y");
    // Rows 13 to 15 hold the one loss text, "you lose" and this prompt. ASSERT is used because the
    // keys below depend on reaching these two waits.
    ASSERT_EQ(rows()[15], "press any key to continue");

    // The 'n' ends the continue wait but stays typed and reaches the new run's first prompt.
    pressKey(U'n');
    ASSERT_EQ(rows()[13], "press any key to play again");
    // Card 5 is queued for the new run's first draw and card 7 for the draw after its answer.
    drawNext({5, 7});
    pressKey(keyCode::enter);

    EXPECT_EQ(state.answer, "n");
    // The carried "n" plus enter refuses card 5 as a nominal skip, giving 1 point and 8 nominal
    // skips, with card 7 shown.
    EXPECT_EQ(rows(),
              statusScreen(1, 1, startLines, 7, deathSkipsPerGame, nominalSkipsPerGame - 1));
}

}  // namespace
}  // namespace dravik
