/*
 * Draws the high-score screen and runs the whole high-score step. The step reads the file into the
 * table, places the run and writes the shifted entries to the file. It then reads the file again
 * so the table matches, shows the table and waits for a key. Last, it resets the run and closes
 * the file.
 */
#include "game/steps.h"

namespace dravik {

namespace {

constexpr const char* ordinalText[highScoreCount] = {
    "1st. - score:", "2nd. - score:",  "3rd. - score:",  "4th. - score:",
    "5th. - score:", "6th. - score:",  "7th. - score:",  "8th. - score:",
    "9th. - score:", "10th. - score:", "11th. - score:", "12th. - score:",
};

}  // namespace

void showHighScores(GameState& state, Console& console) {
    console.clearScreen();
    console.printItem("hi scores");
    console.endLine();
    for (int entry = 1; entry <= highScoreCount; ++entry) {
        const HighScoreEntry& shown = state.highScoreTable[entry - 1];
        console.printItem(ordinalText[entry - 1]);
        printNumberItem(console, shown.score);
        console.printItem("games:");
        printNumberItem(console, shown.gameNumber);
        console.endLine();
    }
    console.printItem("press any key to play again");
    console.endLine();
}

// The file stays open over the screen and its key wait, and is closed before
// the new run's first draw.
void highScoreStep(GameState& state, Console& console) {
    openHighScores(state, console);
    readHighScores(state, console);
    placeScore(state, console);
    updateHighScores(state, console);
    // updateHighScores writes only the file, so this second read brings the table up to date for
    // the screen.
    readHighScores(state, console);
    showHighScores(state, console);
    console.waitKey();
    state.score = 0;
    state.gameNumber = 1;
    closeHighScores(state, console);
}

}  // namespace dravik
