#include "game/steps.h"

namespace dravik {

namespace {

// The statement numbers that the error box shows for a failing file access.
enum Statement : int {
    openStatement = 10,
    readScoreStatement = 20,
    readGameNumberStatement = 21,
    writeScoreStatement = 30,
    writeGameNumberStatement = 31,
};

// 1-based byte positions of entry i's fields; bytes 1 to 3 are never touched.
int scorePosition(int entry) { return 4 + 8 * (entry - 1); }
int gameNumberPosition(int entry) { return 8 + 8 * (entry - 1); }

}  // namespace

void openHighScores(GameState&, Console& console) {
    console.openFile("hiscore.dat", openStatement);
}

void readHighScores(GameState& state, Console& console) {
    for (int entry = 1; entry <= highScoreCount; ++entry) {
        HighScoreEntry& field = state.highScoreTable[entry - 1];
        console.readAt(scorePosition(entry), field.score, readScoreStatement);
        console.readAt(gameNumberPosition(entry), field.gameNumber, readGameNumberStatement);
    }
}

void writeEntry(GameState&, Console& console, int entry, float score, float gameNumber) {
    console.writeAt(scorePosition(entry), score, writeScoreStatement);
    console.writeAt(gameNumberPosition(entry), gameNumber, writeGameNumberStatement);
}

void closeHighScores(GameState&, Console& console) { console.closeFile(); }

}  // namespace dravik
