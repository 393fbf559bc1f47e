/*
 * Drives a run as a loop over phases: check the deck, draw, check for a loss, show the status,
 * then ask for and apply the answer; after a loss comes the high-score step. Every step works on
 * the one GameState. checkDeck must run before each draw, because drawCard keeps drawing until it
 * finds an unused card. The score carries across the games of a run, and only the high-score step
 * resets it.
 */
#include <numeric>

#include "game/card_table.h"
#include "game/game.h"
#include "game/steps.h"

namespace dravik {

// Set once here; startGame restores only lines and skips.
void runGame(GameState& state, Console& console) {
    state.gameNumber = 1;
    state.score = 0;
    startGame(state, console);
    Phase phase = Phase::checkDeck;
    for (;;) {
        switch (phase) {
            case Phase::checkDeck:
                checkDeck(state, console);
                phase = Phase::drawCard;
                break;
            case Phase::drawCard:
                drawCard(state, console);
                phase = Phase::checkLoss;
                break;
            case Phase::checkLoss:
                phase = checkLoss(state, console) ? Phase::highScoreStep : Phase::showStatus;
                break;
            case Phase::showStatus:
                showStatus(state, console);
                phase = Phase::askAnswer;
                break;
            case Phase::askAnswer:
                askAnswer(state, console);
                phase = Phase::applyAnswer;
                break;
            case Phase::applyAnswer: phase = applyAnswer(state, console); break;
            case Phase::highScoreStep:
                highScoreStep(state, console);
                phase = Phase::checkDeck;
                break;
        }
    }
}

void startGame(GameState& state, Console&) {
    state.lineValue.fill(lineStart);
    state.deathSkips = deathSkipsPerGame;
    state.nominalSkips = nominalSkipsPerGame;
}

void clearDrawn(GameState& state, Console&) { state.cardUsed.fill(0); }

namespace {

void countDrawn(GameState& state) {
    state.usedCount = std::accumulate(state.cardUsed.begin(), state.cardUsed.end(), 0.0f);
}

}  // namespace

void checkDeck(GameState& state, Console& console) {
    countDrawn(state);
    // With all 33 cards used, the game number goes up and lines and skips restart, while the score
    // carries over.
    if (state.usedCount == deckSize) {
        state.gameNumber = state.gameNumber + 1;
        clearDrawn(state, console);
        startGame(state, console);
        countDrawn(state);
    }
}

// A stop while the answer is read throws out of readAnswer, so nothing of it is applied.
void askAnswer(GameState& state, Console& console) {
    console.printText("accept(y/n)");
    console.printText("? ");
    state.answer = console.readAnswer();
}

namespace {

void accept(GameState& state) {
    for (int i = 0; i < lineCount; ++i) {
        if (state.cardSign[i] == minusSign) {
            state.lineValue[i] = state.lineValue[i] - state.cardAmount[i];
        }
        if (state.cardSign[i] == plusSign) {
            state.lineValue[i] = state.lineValue[i] + state.cardAmount[i];
        }
    }
    // An accepted card scores 3; a refused one scores 1, and only when refuse spends a nominal
    // skip.
    state.score = state.score + 3;
}

bool wouldBreakALine(const GameState& state) {
    for (int i = 0; i < lineCount; ++i) {
        // Example: a line at 38 and a plus 5 give 43, above 40, so refusing this card spends a
        // death skip rather than a nominal one.
        if (state.cardSign[i] == plusSign && state.cardAmount[i] + state.lineValue[i] > lineTop) {
            return true;
        }
    }
    for (int i = 0; i < lineCount; ++i) {
        if (state.cardSign[i] == minusSign && state.lineValue[i] - state.cardAmount[i] < 0) {
            return true;
        }
    }
    return false;
}

void refuse(GameState& state) {
    if (wouldBreakALine(state)) {
        state.deathSkips = state.deathSkips - 1;
    } else {
        state.score = state.score + 1;
        state.nominalSkips = state.nominalSkips - 1;
    }
}

}  // namespace

Phase applyAnswer(GameState& state, Console&) {
    if (state.answer == "y") {
        accept(state);
        return Phase::checkDeck;
    }
    if (state.answer == "n") {
        refuse(state);
        return Phase::checkDeck;
    }
    // Any other answer, the empty one included, goes back to checkLoss, which leads to the status
    // screen again with the same card and no new draw.
    return Phase::checkLoss;
}

}  // namespace dravik
