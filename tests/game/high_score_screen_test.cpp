// The high-score screen, and the whole step from the loss to the new run,
// checked on the screen and in the file's bytes.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <future>
#include <string>
#include <vector>

#include "game/steps.h"
#include "tests/game/game_test_support.h"
#include "tests/support/case_names.h"

namespace dravik {
namespace {

using namespace test;
using test::operator<<;

using Table = std::array<HighScoreEntry, highScoreCount>;

const char* const ordinals[highScoreCount] = {"1st", "2nd", "3rd", "4th",  "5th",  "6th",
                                              "7th", "8th", "9th", "10th", "11th", "12th"};

// No space follows the colons; the expected rows show " 57" but "-5", so the space before a
// non-negative number comes from numberText.
std::string entryRow(int entry, const std::string& score, const std::string& games) {
    return std::string(ordinals[entry - 1]) + ". - score:" + score + " games:" + games;
}

// The fourteen rows for a table of whole values of 0 or more.
std::vector<std::string> screenOf(const Table& table) {
    std::vector<std::string> rows = {"hi scores"};
    for (int entry = 1; entry <= highScoreCount; ++entry) {
        rows.push_back(entryRow(entry, numberText(table[entry - 1].score),
                                numberText(table[entry - 1].gameNumber)));
    }
    rows.push_back("press any key to play again");
    // Padding with empty strings matches rowsOf, which trims blank rows to empty.
    rows.resize(screenRows);
    return rows;
}

TEST(HighScoreScreen, ListsTheTwelveEntries) {
    TestConsole t;
    // Text already on the screen lets the expected rows show that showHighScores replaces it.
    t.console.printItem("the loss texts");
    GameState state;
    state.highScoreTable[0] = {57, 2};
    state.highScoreTable[1] = {31, 1};
    state.highScoreTable[2] = {12, 1};

    showHighScores(state, t.console);

    const std::vector<std::string> expected = {
        "hi scores",
        "1st. - score: 57 games: 2",
        "2nd. - score: 31 games: 1",
        "3rd. - score: 12 games: 1",
        "4th. - score: 0 games: 0",
        "5th. - score: 0 games: 0",
        "6th. - score: 0 games: 0",
        "7th. - score: 0 games: 0",
        "8th. - score: 0 games: 0",
        "9th. - score: 0 games: 0",
        "10th. - score: 0 games: 0",
        "11th. - score: 0 games: 0",
        "12th. - score: 0 games: 0",
        "press any key to play again",
    };
    const std::vector<std::string> rows = rowsOf(t.console);
    EXPECT_EQ(std::vector<std::string>(rows.begin(), rows.begin() + 14), expected);
    // The eleven rows after the prompt must be blank.
    EXPECT_EQ(std::vector<std::string>(rows.begin() + 14, rows.end()),
              std::vector<std::string>(11));
    // The cursor waits at the start of the row right after the prompt.
    EXPECT_EQ(t.console.screen().cursorRow, 14);
    EXPECT_EQ(t.console.screen().cursorColumn, 0);
}

TEST(HighScoreScreen, ValuesOnlyAFileCanHoldAreShownAsTheyAre) {
    TestConsole t;
    GameState state;
    state.highScoreTable[0] = {-5, 1};
    // A negative score, a score with eight digits and a fractional score each take a different
    // text form.
    state.highScoreTable[1] = {12345678, 130000};
    state.highScoreTable[2] = {2.5f, 10000000};

    showHighScores(state, t.console);

    const std::vector<std::string> rows = rowsOf(t.console);
    EXPECT_EQ(rows[1], "1st. - score:-5 games: 1");
    EXPECT_EQ(rows[2], "2nd. - score: 1.234568E+07 games: 130000");
    EXPECT_EQ(rows[3], "3rd. - score: 2.5 games: 1E+07");
}

class HighScoreStep : public ::testing::Test {
protected:
    // Runs the step for a run of `score` points lost in game `gameNumber`, on a
    // console of its own, since the end of the step's thread stops the console.
    void lose(float score, float gameNumber) {
        // The console gets no clock, so the step must not need one.
        HostConsole console(ConsoleParts{
            {}, [this](const ErrorReport& report) { return boxes(report); }, folder.path()});
        state.score = score;
        state.gameNumber = gameNumber;
        // At the step's key wait the screen and the file's state are captured, then a space lets
        // the step continue.
        runStep(console, [this](Console& c) { highScoreStep(state, c); },
                {[this](HostConsole& atWait) {
                    rowsAtWait = rowsOf(atWait);
                    openAtWait = isOpenHere(file);
                    atWait.pressKey(Key::character(U' '));
                }});
        openAfter = isOpenHere(file);
    }

    TempFolder folder;
    const fs::path file = folder.path() / "hiscore.dat";
    RecordingErrorBox boxes;
    GameState state;
    std::vector<std::string> rowsAtWait;
    // Each flag starts at the opposite of what the tests expect, so a lose() that never reached
    // the wait or the end fails.
    bool openAtWait = false;
    bool openAfter = true;
};

struct NewFileCase {
    const char* name;
    bool exists;
};

const std::vector<NewFileCase> newFiles = {{"no file", false}, {"an empty file", true}};

class HighScoreStepOnANewFile : public HighScoreStep,
                                public ::testing::WithParamInterface<NewFileCase> {};

TEST_P(HighScoreStepOnANewFile, AFirstLossWritesAllTwelveEntries) {
    if (GetParam().exists) writeBytes(file, {});

    // Any file starts with nothing in it, so 45 takes place 1 and the update writes every slot,
    // entries 2 to 12 as zeros.
    lose(45, 2);

    Bytes expected(99, 0);
    putFloat(expected, 4, 45);
    putFloat(expected, 8, 2);
    EXPECT_EQ(readBytes(file), expected);
    Table table{};
    table[0] = {45, 2};
    EXPECT_EQ(rowsAtWait, screenOf(table));
    EXPECT_TRUE(openAtWait);
    EXPECT_FALSE(openAfter);
    EXPECT_EQ(state.score, 0);
    EXPECT_EQ(state.gameNumber, 1);
    EXPECT_TRUE(boxes.reports().empty());
}

INSTANTIATE_TEST_SUITE_P(HighScoreStep, HighScoreStepOnANewFile, ::testing::ValuesIn(newFiles),
                         CaseName());

TEST_F(HighScoreStep, TheFirstThreeBytesAndALongerFilesTailSurviveLosses) {
    Bytes bytes = highScoreBytes(descendingTable(), {0xAA, 0xBB, 0xCC});
    const Bytes tail = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0xFF};
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    writeBytes(file, bytes);

    // 92 beats 90 and takes place 2, pushing 40 off; the table is then 95, 92, 90, 85, 80, 75, 70,
    // ..., so 72 takes place 7 and 45 falls off. Head and tail bytes must outlive both updates.
    lose(92, 4);
    lose(72, 3);

    const Table expected = {{{95, 1},
                             {92, 4},
                             {90, 2},
                             {85, 3},
                             {80, 4},
                             {75, 5},
                             {72, 3},
                             {70, 6},
                             {65, 7},
                             {60, 8},
                             {55, 9},
                             {50, 10}}};
    Bytes expectedBytes = highScoreBytes(expected, {0xAA, 0xBB, 0xCC});
    expectedBytes.insert(expectedBytes.end(), tail.begin(), tail.end());
    EXPECT_EQ(readBytes(file), expectedBytes);
    EXPECT_EQ(rowsAtWait, screenOf(expected));
}

TEST_F(HighScoreStep, ARunThatPlacesNowhereChangesNoByte) {
    Table table{};
    for (int i = 0; i < highScoreCount; ++i) table[i] = {static_cast<float>(90 - i), 1};
    Bytes bytes = highScoreBytes(table);
    // At 97 bytes the file loses positions 98 and 99; the run of 50 is below every score, 90 down
    // to 79, so it places nowhere.
    bytes.resize(97);
    writeBytes(file, bytes);

    lose(50, 2);

    EXPECT_EQ(readBytes(file), bytes);
    table[11].gameNumber = 0;  // its two high bytes lie past the end
    EXPECT_EQ(rowsAtWait, screenOf(table));
}

std::string boxLine(const ErrorReport& report) {
    return "box " + std::to_string(report.number) + " line " + std::to_string(report.line) + " " +
           report.message;
}

std::vector<std::string> boxLines(const std::vector<ErrorReport>& reports) {
    std::vector<std::string> lines;
    for (const ErrorReport& report : reports) lines.push_back(boxLine(report));
    return lines;
}

// The boxes of `count` failing reads or writes, score and game number in turn.
std::vector<std::string> failures(int count, int number, const std::string& message,
                                  int scoreLine) {
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        // Even counts fall on the score's line and odd counts on the game number's line, so 24
        // failures are twelve entries of two fields.
        lines.push_back(boxLine({number, scoreLine + i % 2, message}));
    }
    return lines;
}

std::vector<std::string> concat(std::vector<std::vector<std::string>> parts) {
    std::vector<std::string> all;
    for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
    return all;
}

TEST_F(HighScoreStep, WhenTheFileCannotBeOpenedEveryAccessFailsAndTheTableStays) {
    // A folder at the file's path makes opening it fail.
    fs::create_directory(file);
    state.highScoreTable = descendingTable();

    lose(72, 3);

    const std::string bad = "Bad file name or number";
    // One open box, then 24 failed reads, 14 failed writes for slots 6 to 12 (72 lands between 75
    // and 70 in the unchanged memory table), then 24 failed reads again; nothing read, so the
    // table shown is the old one.
    EXPECT_EQ(boxLines(boxes.reports()), concat({{boxLine({53, 10, "File not found"})},
                                                 failures(24, 52, bad, 20),
                                                 failures(14, 52, bad, 30),
                                                 failures(24, 52, bad, 20)}));
    EXPECT_EQ(state.place, 6);
    EXPECT_EQ(rowsAtWait, screenOf(descendingTable()));
    // Nothing was created inside the folder.
    EXPECT_TRUE(fs::is_empty(file));
}

// A stop that comes while the table is being written takes effect at the
// step's next wait, the key wait on the table's screen: the update is whole.
TEST_F(HighScoreStep, AStopDuringTheUpdateLetsTheUpdateFinish) {
    writeBytes(file, highScoreBytes(descendingTable()));
    constexpr int firstWrite = 24 + 1;  // the accesses of the first reading come before
    int accesses = 0;
    std::promise<void> updateUnderWay, stopRequested;
    {
        HostConsole console(
            ConsoleParts{.errorBox = [this](const ErrorReport& report) { return boxes(report); },
                         .programFolder = folder.path(),
                         .fileAccess =
                             [&] {
                                 // Accesses are counted by the console hook; the 25th blocks the
                                 // game thread inside the update until the test has asked for the
                                 // stop, and deadline bounds the wait.
                                 if (++accesses != firstWrite) return;
                                 updateUnderWay.set_value();
                                 stopRequested.get_future().wait_for(deadline);
                             }});
        state.score = 72;
        state.gameNumber = 3;
        GameThread thread(console, [this](Console& c) { highScoreStep(state, c); });
        // Asserting here keeps the stop from being requested before the update has begun.
        ASSERT_EQ(updateUnderWay.get_future().wait_for(deadline), std::future_status::ready);
        // Stopping before releasing the hook means the stop is pending for the whole rest of the
        // update.
        console.stop();
        stopRequested.set_value();
        thread.join();
        rowsAtWait = rowsOf(console);
    }

    Table expected = descendingTable();
    // Entries 6 to 11 move down one slot, the twelfth drops off, and 72 takes slot 6.
    std::copy_backward(expected.begin() + 5, expected.end() - 1, expected.end());
    expected[5] = {72, 3};
    EXPECT_EQ(readBytes(file), highScoreBytes(expected));
    EXPECT_EQ(rowsAtWait, screenOf(expected));
    EXPECT_EQ(state.score, 72) << "the step went no further than its key wait";
    EXPECT_FALSE(isOpenHere(file)) << "the console closes the file as it goes";
}

TEST_F(HighScoreStep, NoInTheBoxEndsTheGame) {
    fs::create_directory(file);
    // The first box, the failed open, is answered No.
    boxes.answerNoAt(1);
    state.score = 10;
    state.gameNumber = 1;
    HostConsole console(ConsoleParts{
        {}, [this](const ErrorReport& report) { return boxes(report); }, folder.path()});

    // Called on this thread rather than through runStep, so ConsoleStopped reaches the test.
    EXPECT_THROW(highScoreStep(state, console), ConsoleStopped);

    // A No ends the step at its first failure, so no further box is shown.
    EXPECT_EQ(boxes.reports().size(), 1u);
    EXPECT_TRUE(console.stopping());
}

// Permissions bind only a user other than root, so these run in a child process.
class HighScoreFailure : public ::testing::Test {
protected:
    // The folder is readable and searchable by every user but writable only by its owner, so the
    // child can read the file but create nothing beside it.
    HighScoreFailure() {
        fs::permissions(folder.path(), fs::perms::owner_all | fs::perms::group_read |
                                           fs::perms::group_exec | fs::perms::others_read |
                                           fs::perms::others_exec);
        writeBytes(file, before);
    }

    // Runs the step in the child for a run of `score` points in game `gameNumber`.
    std::vector<std::string> loseInChild(float score, float gameNumber, int noAtBox,
                                         const std::function<void()>& limits = {}) {
        // Everything in the lambda runs in the forked child, limits first, before the console
        // opens anything.
        return reportsFromChild([&](std::vector<std::string>& out) {
            if (limits) limits();
            RecordingErrorBox boxes;
            boxes.answerNoAt(noAtBox);
            HostConsole console(ConsoleParts{
                {}, [&boxes](const ErrorReport& report) { return boxes(report); }, folder.path()});
            GameState state;
            state.score = score;
            state.gameNumber = gameNumber;
            // With a No answer the step is called directly to see whether it returns or throws;
            // otherwise runStep drives it through its key wait.
            if (noAtBox != 0) {
                try {
                    highScoreStep(state, console);
                    out.push_back("the step returned");
                } catch (const ConsoleStopped&) {
                    out.push_back("the game stopped");
                }
            } else {
                runStep(console, [&](Console& c) { highScoreStep(state, c); },
                        {[&out](HostConsole& atWait) {
                            for (const std::string& row : rowsOf(atWait)) out.push_back(row);
                            atWait.pressKey(Key::character(U' '));
                        }});
            }
            const std::vector<std::string> lines = boxLines(boxes.reports());
            out.insert(out.end(), lines.begin(), lines.end());
        });
    }

    TempFolder folder;
    const fs::path file = folder.path() / "hiscore.dat";
    const Bytes before = highScoreBytes(descendingTable());
};

TEST_F(HighScoreFailure, AReadOnlyFileShowsOneBoxPerWriteAndTheTableWithoutTheRun) {
    // Mode read-only for all, so the child, as nobody, cannot write.
    fs::permissions(file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const std::vector<std::string> lines = loseInChild(72, 3, 0);

    EXPECT_EQ(lines, concat({screenOf(descendingTable()),
                             failures(14, 75, "Path/File access error", 30)}));
    EXPECT_EQ(readBytes(file), before);
}

TEST_F(HighScoreFailure, NoAtAFailedWriteLeavesTheFileWithTheWritesMadeBefore) {
    fs::permissions(file, fs::perms::all);

    // Writes from byte offset 59 on fail: slot 8's score, the seventh move of place 1.
    const std::vector<std::string> lines = loseInChild(99, 5, 1, [] {
        // Ignoring SIGXFSZ makes a write past the size limit fail with an error instead of killing
        // the child.
        signal(SIGXFSZ, SIG_IGN);
        const rlimit limit{59, 59};
        if (setrlimit(RLIMIT_FSIZE, &limit) != 0) throw std::runtime_error("setrlimit failed");
    });

    // Box 1 is the first failed write and is answered No, which stops the game.
    EXPECT_EQ(lines, (std::vector<std::string>{"the game stopped",
                                               boxLine({75, 30, "Path/File access error"})}));
    Table expected = descendingTable();
    // Slots 2 to 7 got their moves before the failure; slot 1 still holds 95 and 1, so the run
    // itself is written after the moves.
    for (int slot = 7; slot >= 2; --slot) expected[slot - 1] = expected[slot - 2];
    EXPECT_EQ(readBytes(file), highScoreBytes(expected));
}

}  // namespace
}  // namespace dravik
