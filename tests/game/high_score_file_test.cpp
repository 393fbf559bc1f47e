// "hiscore.dat": where each field lies, short and long files, values bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/steps.h"
#include "tests/game/game_test_support.h"
#include "tests/support/case_names.h"

namespace dravik {
namespace {

using namespace test;
using test::operator<<;

class HighScoreFile : public ::testing::Test {
protected:
    // The file is read through the game's own open, read and close steps, in that order, on the
    // fixture's console.
    void readFile() {
        openHighScores(state, t.console);
        readHighScores(state, t.console);
        closeHighScores(state, t.console);
    }

    TestConsole t;
    GameState state;
};

TEST_F(HighScoreFile, ReadsEachEntryFromItsOwnPositionsAndLeavesTheFileAlone) {
    // A nonzero head shows a read that took any entry from positions 1 to 3, and the same bytes
    // are compared afterwards to prove the read wrote nothing.
    const Bytes file = highScoreBytes(descendingTable(), {0xAA, 0xBB, 0xCC});
    writeBytes(t.highScoreFile(), file);

    readFile();

    for (int entry = 1; entry <= highScoreCount; ++entry) {
        EXPECT_EQ(state.highScoreTable[entry - 1].score, 100 - 5 * entry) << "entry " << entry;
        EXPECT_EQ(state.highScoreTable[entry - 1].gameNumber, entry) << "entry " << entry;
    }
    EXPECT_EQ(readBytes(t.highScoreFile()), file);
    EXPECT_TRUE(t.boxes.reports().empty());
}

struct NoEntriesCase {
    const char* name;
    bool exists;
};

const std::vector<NoEntriesCase> noEntries = {{"no file", false}, {"an empty file", true}};

class HighScoreFileWithoutEntries : public HighScoreFile,
                                    public ::testing::WithParamInterface<NoEntriesCase> {};

TEST_P(HighScoreFileWithoutEntries, ReadsAsZerosAndStaysEmpty) {
    if (GetParam().exists) writeBytes(t.highScoreFile(), {});
    // The table starts nonzero, so zeros afterwards prove every entry was overwritten by the read.
    state.highScoreTable = descendingTable();

    readFile();

    for (const HighScoreEntry& entry : state.highScoreTable) {
        // Bits are compared so that a -0.0 or any other nonzero pattern fails where == against 0
        // would pass.
        EXPECT_EQ(bitsOf(entry.score), 0u);
        EXPECT_EQ(bitsOf(entry.gameNumber), 0u);
    }
    EXPECT_EQ(readBytes(t.highScoreFile()), Bytes{});
}

INSTANTIATE_TEST_SUITE_P(HighScoreFile, HighScoreFileWithoutEntries,
                         ::testing::ValuesIn(noEntries), CaseName());

// The last byte, the high byte of entry 12's game number, is cut off.
struct CutFieldCase {
    const char* name;
    float gameNumber;
    std::uint32_t bitsRead;
};

const std::vector<CutFieldCase> cutFields = {
    {"1 is 00 00 80 3F and reads 00 00 80 00", 1, 0x00800000u},
    {"2 is 00 00 00 40 and reads 0", 2, 0},
};

class HighScoreFileCutShort : public HighScoreFile,
                              public ::testing::WithParamInterface<CutFieldCase> {};

TEST_P(HighScoreFileCutShort, AFieldCutByTheEndKeepsItsLowBytes) {
    const CutFieldCase& c = GetParam();
    auto table = descendingTable();
    // Index 11 is entry 12, whose game number's high byte is the file's last.
    table[11].gameNumber = c.gameNumber;
    Bytes file = highScoreBytes(table);
    file.pop_back();
    writeBytes(t.highScoreFile(), file);

    readFile();

    EXPECT_EQ(bitsOf(state.highScoreTable[11].gameNumber), c.bitsRead);
    // Entry 12's score, 100 - 5 * 12, lies wholly before the cut and reads in full.
    EXPECT_EQ(state.highScoreTable[11].score, 40);
    // The read does not pad the short file back to 99 bytes.
    EXPECT_EQ(readBytes(t.highScoreFile()).size(), 98u);
}

INSTANTIATE_TEST_SUITE_P(HighScoreFile, HighScoreFileCutShort, ::testing::ValuesIn(cutFields),
                         CaseName());

TEST_F(HighScoreFile, ValuesComeBackExactlyAsStored) {
    auto table = descendingTable();
    // Negative zero, a negative score, a NaN with a payload and infinity; == would call -0.0 equal
    // to 0 and NaN unequal to itself, so bits are compared.
    table[0] = {2.5f, -0.0f};
    table[1] = {-5, 1};
    table[2] = {std::bit_cast<float>(0xFFC0BEEFu), std::numeric_limits<float>::infinity()};
    writeBytes(t.highScoreFile(), highScoreBytes(table));

    readFile();

    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(bitsOf(state.highScoreTable[i].score), bitsOf(table[i].score)) << i;
        EXPECT_EQ(bitsOf(state.highScoreTable[i].gameNumber), bitsOf(table[i].gameNumber)) << i;
    }
}

TEST_F(HighScoreFile, AnEntryIsWrittenAtItsTwoPositionsExtendingTheFile) {
    openHighScores(state, t.console);
    // Entry 3's score goes to positions 20 to 23 and its game number to 24 to 27; with no file
    // beforehand, the bytes before entry 3 come out as zeros.
    writeEntry(state, t.console, 3, 45, 2);
    closeHighScores(state, t.console);

    // Nineteen zero bytes cover positions 1 to 19; putFloat grows the vector to hold each value.
    Bytes expected(19, 0);
    putFloat(expected, 20, 45);
    putFloat(expected, 24, 2);
    EXPECT_EQ(readBytes(t.highScoreFile()), expected);
    EXPECT_EQ(expected.size(), 27u);
}

}  // namespace
}  // namespace dravik
