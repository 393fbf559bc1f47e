// Where a lost run enters the table, and which slots the update writes.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "game/steps.h"
#include "tests/game/game_test_support.h"
#include "tests/support/case_names.h"

namespace dravik {
namespace {

using namespace test;
using test::operator<<;

using Table = std::array<HighScoreEntry, highScoreCount>;

// Missing scores are padded with 0; game number i+1 lets each entry be told apart.
Table withScores(std::vector<float> scores) {
    scores.resize(highScoreCount, 0);
    Table table{};
    for (int i = 0; i < highScoreCount; ++i) table[i] = {scores[i], static_cast<float>(i + 1)};
    return table;
}

const float nan = std::bit_cast<float>(0xFFC0BEEFu);

struct PlaceCase {
    const char* name;
    std::vector<float> scores;  // entries 1, 2, ...; the rest 0
    float score;
    float place;
};

// The place is the first entry whose score is at most the run's. A comparison with NaN is false,
// so a NaN entry never takes the run. Out of order, {50, 10, 40, 30} with 20 stops at entry 2's
// 10.
const std::vector<PlaceCase> placeCases = {
    {"every entry above the run places it nowhere",
     {90, 80, 70, 60, 50, 40, 30, 20, 15, 10, 5, 1},
     0,
     0},
    {"a table of zeros takes a run of 0 first", {}, 0, 1},
    {"a tie ranks the run above", {90, 80, 70, 60}, 70, 3},
    {"equal to several goes above all of them", {90, 50, 50, 50, 10}, 50, 2},
    {"only above entry 12", {90, 80, 70, 60, 50, 40, 30, 20, 15, 10, 5, 1}, 1, 12},
    {"a table out of order", {50, 10, 40, 30}, 20, 2},
    {"a not-a-number entry is passed over", {nan, 30, 10}, 20, 3},
    {"a not-a-number at the place", {90, nan, 10}, 20, 3},
    {"a negative entry", {90, 80, -5, -6, -7, -8, -9, -10, -11, -12, -13, -14}, 0, 3},
};

class ARunsPlace : public ::testing::TestWithParam<PlaceCase> {};

TEST_P(ARunsPlace, IsTheFirstEntryWhoseScoreIsAtMostTheRuns) {
    const PlaceCase& c = GetParam();
    TestConsole t;
    GameState state;
    state.highScoreTable = withScores(c.scores);
    state.score = c.score;
    // A preset place of 5 shows that placeScore writes 0 rather than leaving the old value.
    state.place = 5;
    placeScore(state, t.console);
    EXPECT_EQ(state.place, c.place);
}

INSTANTIATE_TEST_SUITE_P(PlaceScore, ARunsPlace, ::testing::ValuesIn(placeCases), CaseName());

class UpdateHighScores : public ::testing::Test {
protected:
    void update(float place) {
        state.place = place;
        openHighScores(state, t.console);
        updateHighScores(state, t.console);
        closeHighScores(state, t.console);
    }

    TestConsole t;
    GameState state;
};

struct UpdateCase {
    const char* name;
    int place;
};

const std::vector<UpdateCase> updatePlaces = {
    {"place 1", 1}, {"place 2", 2}, {"place 7", 7}, {"place 11", 11}, {"place 12", 12},
};

class UpdateHighScoresAt : public UpdateHighScores,
                           public ::testing::WithParamInterface<UpdateCase> {};

// The file differs from the table in memory, so a move taken from the file shows.
TEST_P(UpdateHighScoresAt, MovesTheEntriesFromThePlaceDownAndPutsTheRunThere) {
    const int place = GetParam().place;
    Table inFile{};
    // File entries (500 and up, game 77) differ from memory, so the expected bytes show which
    // slots come from which.
    for (int i = 0; i < highScoreCount; ++i) inFile[i] = {static_cast<float>(500 + i), 77};
    const Table inMemory = descendingTable();
    Bytes before = highScoreBytes(inFile, {0xAA, 0xBB, 0xCC});
    before.insert(before.end(), {1, 2, 3, 4, 5});
    writeBytes(t.highScoreFile(), before);
    state.highScoreTable = inMemory;
    state.score = 66;
    state.gameNumber = 3;

    update(static_cast<float>(place));

    Table expected = inFile;
    // Slots below the place take memory's entry from the slot above; slots above the place keep
    // the file's bytes because they are not written.
    for (int slot = place + 1; slot <= highScoreCount; ++slot)
        expected[slot - 1] = inMemory[slot - 2];
    expected[place - 1] = {66, 3};
    Bytes expectedBytes = highScoreBytes(expected, {0xAA, 0xBB, 0xCC});
    expectedBytes.insert(expectedBytes.end(), {1, 2, 3, 4, 5});
    EXPECT_EQ(readBytes(t.highScoreFile()), expectedBytes);
    for (int i = 0; i < highScoreCount; ++i) {
        // The update changes the file only, not the table in memory.
        EXPECT_EQ(state.highScoreTable[i].score, inMemory[i].score) << "entry " << i + 1;
    }
}

INSTANTIATE_TEST_SUITE_P(UpdateHighScores, UpdateHighScoresAt, ::testing::ValuesIn(updatePlaces),
                         CaseName());

TEST_F(UpdateHighScores, PlaceZeroWritesNothingAndAShortFileStaysShort) {
    Bytes file = highScoreBytes(withScores({90, 80, 70, 60, 50, 40, 30, 20, 15, 10, 5, 1}));
    // At 95 bytes entry 12's game number is cut; place 0 writes nothing, so the file stays 95
    // bytes.
    file.resize(95);
    writeBytes(t.highScoreFile(), file);
    state.highScoreTable = descendingTable();
    state.score = 0;

    update(0);

    EXPECT_EQ(readBytes(t.highScoreFile()), file);
}

TEST_F(UpdateHighScores, MovedValuesAreCopiedBitForBit) {
    // NaN and -0.0 lie in slots that move, so any conversion on the way would change their bits.
    Table table = withScores({30, 10, nan, 5});
    table[3].gameNumber = -0.0f;
    state.highScoreTable = table;
    state.score = 20;
    state.gameNumber = 1;

    update(2);

    const Bytes file = readBytes(t.highScoreFile());
    // Slot 12 is written, so a file that did not exist grows to 99 bytes.
    ASSERT_EQ(file.size(), 99u);
    Table expected = table;
    for (int slot = 12; slot >= 3; --slot) expected[slot - 1] = table[slot - 2];
    expected[0] = {0, 0};  // slot 1 of the new file is never written
    expected[1] = {20, 1};
    EXPECT_EQ(file, highScoreBytes(expected));
}

}  // namespace
}  // namespace dravik
