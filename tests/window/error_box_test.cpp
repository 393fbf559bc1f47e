// The error boxes of the real game's high-score step: a "hiscore.dat" that may
// be read but not written, writes past a file-size limit, a folder in its
// place, and No ending the program.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/deadline.h"
#include "tests/support/file_bytes.h"
#include "tests/window/game_model.h"
#include "tests/window/model_player.h"
#include "tests/window/window_test_fixture.h"

namespace dravik::windowtest {
namespace {

namespace fs = std::filesystem;

class HighScoreFileErrors : public WindowProgramTest {
protected:
    // A table of these scores, best first, and of games that fall with them.
    static HighScoreModel withScores(const std::array<int, 12>& scores) {
        constexpr std::array<int, 12> games = {4, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1, 1};
        HighScoreModel t;
        for (int i = 0; i < 12; ++i)
            t.entries[i] = {static_cast<float>(scores[i]), static_cast<float>(games[i])};
        return t;
    }

    // A table in which the ten points of a run of refusals take place 11, and
    // first bytes that the game never touches.
    HighScoreModel stored = withScores({120, 96, 75, 60, 51, 44, 40, 33, 27, 21, 9, 4});
    test::Bytes storedBytes = [this] {
        auto bytes = stored.fileBytes();
        bytes[0] = 'D', bytes[1] = 'R', bytes[2] = 'V';
        return bytes;
    }();

    // Started with that table in a "hiscore.dat" that the program may read
    // but not write.
    void launchWithAReadOnlyFile() {
        const Launch how{.unprivileged = true, .prepare = [this](const fs::path& folder) {
                             test::writeBytes(folder / "hiscore.dat", storedBytes);
                             fs::permissions(folder / "hiscore.dat", fs::perms::owner_read |
                                                                         fs::perms::group_read |
                                                                         fs::perms::others_read);
                         }};
        ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY, how));
    }

    // Answers the next `count` boxes Yes, each to be titled `title`.
    void answerBoxes(int count, const std::string& title) {
        for (int i = 1; i <= count; ++i) {
            const auto seen = app.answerErrorBox(true, test::deadline);
            ASSERT_TRUE(seen) << "box " << i << " of " << count << " titled \"" << title
                              << "\" did not come";
            ASSERT_EQ(*seen, title) << "box " << i << " of " << count;
        }
    }

    fs::path file() const { return app.folder() / "hiscore.dat"; }

    ModelPlayer player{app, 11, 0.0};
};

TEST_F(HighScoreFileErrors,
       AFileThatCannotBeWrittenShowsABoxForEachWriteAndItsTableWithoutTheRun) {
    ASSERT_NO_FATAL_FAILURE(launchWithAReadOnlyFile());
    player.expectRunStart();
    const Loss loss = player.playUntilLoss(refuseAll);
    HighScoreModel wanted = stored;
    const int place = wanted.enter(loss.score, loss.gameNumber);
    ASSERT_EQ(place, 11);

    app.tap(player.neutralKey());
    ASSERT_NO_FATAL_FAILURE(answerBoxes(26 - 2 * place, "Unhandled Error #75"));
    player.expectHighScores(stored);
    EXPECT_EQ(test::readBytes(file()), storedBytes);
    app.tap(player.neutralKey());
    player.expectRunStart();
}

// The program ignores SIGXFSZ, so past a file-size limit a write fails like
// any other: the kernel refuses one that starts at the limit and cuts short
// one that crosses it, which the file layer then takes back.
TEST_F(HighScoreFileErrors, WritesPastAFileSizeLimitShowABoxEachAndTheFileKeepsTheWritesThatFit) {
    constexpr int limit = 80;
    // Cut after entry 10's score, so that the run of refusals takes place 9:
    // slot 9 and slot 10's score fit, slot 10's game number crosses the limit
    // and slots 11 and 12 start past it.
    test::Bytes cut = withScores({120, 96, 75, 60, 51, 44, 40, 33, 9, 8, 4, 2}).fileBytes();
    cut.resize(79);
    ASSERT_NO_FATAL_FAILURE(launch(
        DRAVIK2_BINARY,
        {.prepare = [&](const fs::path& folder) { test::writeBytes(folder / "hiscore.dat", cut); },
         .fileSizeLimit = limit}));
    player.expectRunStart();
    const Loss loss = player.playUntilLoss(refuseAll);
    HighScoreModel placed = HighScoreModel::read(cut);
    const int place = placed.enter(loss.score, loss.gameNumber);
    ASSERT_EQ(place, 9);

    // The slots from place + 1 down to 12 take the entries above them, then
    // the run's slot takes it; each field is a write of its own.
    std::vector<int> slots;
    for (int slot = place + 1; slot <= 12; ++slot) slots.push_back(slot);
    slots.push_back(place);
    test::Bytes expected = cut;
    int failing = 0;
    for (const int slot : slots) {
        const ModelEntry& entry = placed.entries[slot - 1];
        for (const auto& [offset, value] : {std::pair{3 + 8 * (slot - 1), entry.score},
                                            std::pair{7 + 8 * (slot - 1), entry.gameNumber}}) {
            if (offset + 4 <= limit)
                test::putFloat(expected, offset + 1, value);
            else
                ++failing;
        }
    }

    app.tap(player.neutralKey());
    ASSERT_NO_FATAL_FAILURE(answerBoxes(failing, "Unhandled Error #75"));
    player.expectHighScores(HighScoreModel::read(expected));
    const test::Bytes written = test::readBytes(file());
    EXPECT_EQ(written, expected) << "hiscore.dat holds\n"
                                 << test::hexBytes(written) << "\nthe writes that fit make\n"
                                 << test::hexBytes(expected);
    app.tap(player.neutralKey());
    player.expectRunStart();
}

// Opening fails, and with it every read of both readings and every write of
// the run's place 1 in a table that was never read.
TEST_F(HighScoreFileErrors, AFolderInTheFilesPlaceShowsABoxForTheOpeningAndEachReadAndWrite) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY, {.prepare = [](const fs::path& folder) {
                                       fs::create_directory(folder / "hiscore.dat");
                                   }}));
    player.expectRunStart();
    player.playUntilLoss(refuseAll);

    app.tap(player.neutralKey());
    ASSERT_NO_FATAL_FAILURE(answerBoxes(1, "Unhandled Error #53"));
    ASSERT_NO_FATAL_FAILURE(answerBoxes(24 + 24 + 24, "Unhandled Error #52"));
    player.expectHighScores(HighScoreModel{});
    EXPECT_TRUE(fs::is_directory(file()));
    app.tap(player.neutralKey());
    player.expectRunStart();
}

TEST_F(HighScoreFileErrors, NoInABoxEndsTheProgramWithExitCodeZero) {
    ASSERT_NO_FATAL_FAILURE(launchWithAReadOnlyFile());
    player.expectRunStart();
    player.playUntilLoss(refuseAll);

    app.tap(player.neutralKey());
    EXPECT_EQ(app.answerErrorBox(false, test::deadline), "Unhandled Error #75");
    EXPECT_EQ(app.waitForExit(test::deadline), 0);
    EXPECT_EQ(test::readBytes(file()), storedBytes);
}

}  // namespace
}  // namespace dravik::windowtest
