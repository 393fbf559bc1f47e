// Ending the real program wherever the game waits: exit code 0, and
// "hiscore.dat" holding just what the game had written by then.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <optional>

#include "tests/support/case_names.h"
#include "tests/support/deadline.h"
#include "tests/support/file_bytes.h"
#include "tests/window/game_model.h"
#include "tests/window/model_player.h"
#include "tests/window/window_test_fixture.h"

namespace dravik::windowtest {
namespace {

using test::operator<<;

enum class Wait { answer, pressAnyKeyToContinue, highScores };

enum class End { closeWindow, ctrlBreak, sigterm, sigint, sighup };

struct EndingCase {
    const char* name;
    Wait where;
    End how;
};

void end(WindowProgram& app, End how) {
    switch (how) {
        case End::closeWindow: app.closeWindow(); break;
        case End::ctrlBreak: app.tap(ctrlBreak); break;
        case End::sigterm: app.sendSignal(SIGTERM); break;
        case End::sigint: app.sendSignal(SIGINT); break;
        case End::sighup: app.sendSignal(SIGHUP); break;
    }
}

class EndingAt : public WindowProgramTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(EndingAt, ExitsWithCodeZeroAndTheFileAsTheGameLeftIt) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY));
    ModelPlayer player(app, 5, 0.0);
    HighScoreModel table;
    player.expectRunStart();
    std::optional<HighScoreModel> file;  // what the file must hold at the end, if it exists

    const Loss loss = player.playUntilLoss(refuseAll);
    if (GetParam().where != Wait::pressAnyKeyToContinue) {
        app.tap(player.neutralKey());
        table.enter(loss.score, loss.gameNumber);
        player.expectHighScores(table);
        file = table;
    }
    if (GetParam().where == Wait::answer) {
        app.tap(player.neutralKey());
        player.expectRunStart();
        player.playTurn(acceptAll);
        player.playTurn(refuseAll);
        player.typeUnfinished("y");  // a run not yet lost, with points
    }

    // Ctrl counts as the key that ends "press any key to continue": the
    // update that follows is made whole before Break ends the program.
    if (GetParam().where == Wait::pressAnyKeyToContinue && GetParam().how == End::ctrlBreak) {
        table.enter(loss.score, loss.gameNumber);
        file = table;
    }
    end(app, GetParam().how);
    EXPECT_EQ(app.waitForExit(test::deadline), 0);

    const auto path = app.folder() / "hiscore.dat";
    if (!file) {
        EXPECT_FALSE(std::filesystem::exists(path)) << "hiscore.dat was written";
    } else {
        const auto bytes = test::readBytes(path);
        EXPECT_EQ(bytes, file->fileBytes()) << "hiscore.dat holds\n" << test::hexBytes(bytes);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Waits, EndingAt,
    testing::Values(
        EndingCase{"ClosedWhileAnAnswerIsRead", Wait::answer, End::closeWindow},
        EndingCase{"ClosedAtPressAnyKeyToContinue", Wait::pressAnyKeyToContinue, End::closeWindow},
        EndingCase{"ClosedOnTheHighScoreScreen", Wait::highScores, End::closeWindow},
        // Ctrl counts as the key that ends the wait, so the next run has begun.
        EndingCase{"CtrlBreakOnTheHighScoreScreen", Wait::highScores, End::ctrlBreak},
        EndingCase{"CtrlBreakAtPressAnyKeyToContinue", Wait::pressAnyKeyToContinue,
                   End::ctrlBreak},
        EndingCase{"SIGINTWhileAnAnswerIsRead", Wait::answer, End::sigint},
        EndingCase{"SIGTERMAtPressAnyKeyToContinue", Wait::pressAnyKeyToContinue, End::sigterm},
        EndingCase{"SIGHUPOnTheHighScoreScreen", Wait::highScores, End::sighup}),
    test::CaseName());

}  // namespace
}  // namespace dravik::windowtest
