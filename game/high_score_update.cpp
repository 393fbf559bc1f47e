#include "game/steps.h"

namespace dravik {

// Every test is made and the last that passes decides, so a tie ranks the run
// above the old entry; a not-a-number entry never passes.
void placeScore(GameState& state, Console&) {
    state.place = 0;
    for (int entry = highScoreCount; entry >= 1; --entry) {
        if (state.score >= state.highScoreTable[entry - 1].score) {
            state.place = static_cast<float>(entry);
        }
    }
}

// The moved entries come from the table in memory, from the run's place
// downward, and the run's own entry is written last.
void updateHighScores(GameState& state, Console& console) {
    const int k = static_cast<int>(state.place);
    if (k == 0) {
        return;
    }
    for (int entry = k; entry <= highScoreCount - 1; ++entry) {
        const HighScoreEntry moved = state.highScoreTable[entry - 1];
        writeEntry(state, console, entry + 1, moved.score, moved.gameNumber);
    }
    writeEntry(state, console, k, state.score, state.gameNumber);
}

}  // namespace dravik
