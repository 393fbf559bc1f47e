// The steps of the turn cycle and of the high-score step, each over the one
// GameState. runGame (game.h) calls them; tests call them one by one.
#pragma once

#include "console/console.h"
#include "game/game_state.h"

namespace dravik {

enum class Phase {
    checkDeck,
    drawCard,
    checkLoss,
    showStatus,
    askAnswer,
    applyAnswer,
    highScoreStep,
};

void startGame(GameState& state, Console& console);
void clearDrawn(GameState& state, Console& console);
void checkDeck(GameState& state, Console& console);
void drawCard(GameState& state, Console& console);
// True when the run is lost; the loss texts are then shown and a key was pressed.
bool checkLoss(GameState& state, Console& console);
void resetAfterLoss(GameState& state, Console& console);
void showStatus(GameState& state, Console& console);
void askAnswer(GameState& state, Console& console);
// Returns the phase that comes next.
Phase applyAnswer(GameState& state, Console& console);

void openHighScores(GameState& state, Console& console);
void readHighScores(GameState& state, Console& console);
// Entry numbers run from 1 to 12.
void writeEntry(GameState& state, Console& console, int entry, float score, float gameNumber);
void closeHighScores(GameState& state, Console& console);
void placeScore(GameState& state, Console& console);
void updateHighScores(GameState& state, Console& console);
void showHighScores(GameState& state, Console& console);
void highScoreStep(GameState& state, Console& console);

// A number as the screens print it: its text and one blank, as one item.
void printNumberItem(Console& console, float value);

}  // namespace dravik
