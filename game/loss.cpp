/*
 * Decides after each draw whether the run is lost. Every out-of-range line is reported first, all
 * under before all over. findLoss then picks a single cause in a fixed order: a line, death skips,
 * nominal skips. On a loss, drawn cards, lines and skips are reset before the cause text, the loss
 * text and the key wait.
 */
#include "game/steps.h"

namespace dravik {

namespace {

constexpr const char* underText[lineCount] = {"line 1 went under", "line 2 went under",
                                              "line 3 went under"};
constexpr const char* overText[lineCount] = {"line 1 went over", "line 2 went over",
                                             "line 3 went over"};

enum class Loss { none, line, deathSkips, nominalSkips };

void printRow(Console& console, const char* text) {
    console.printItem(text);
    console.endLine();
}

void reportRange(const GameState& state, Console& console) {
    for (int i = 0; i < lineCount; ++i) {
        if (state.lineValue[i] < 0) {
            printRow(console, underText[i]);
        }
    }
    for (int i = 0; i < lineCount; ++i) {
        if (state.lineValue[i] > lineTop) {
            printRow(console, overText[i]);
        }
    }
}

// A line out of range has been reported already, so its loss has no cause text.
Loss findLoss(const GameState& state) {
    for (int i = 0; i < lineCount; ++i) {
        if (state.lineValue[i] < 0) {
            return Loss::line;
        }
    }
    for (int i = 0; i < lineCount; ++i) {
        if (state.lineValue[i] > lineTop) {
            return Loss::line;
        }
    }
    // refuse lowers a count by one, so with 3 death skips it is the fourth breaking refusal that
    // brings the count to -1 and loses.
    if (state.deathSkips == -1) {
        return Loss::deathSkips;
    }
    if (state.nominalSkips == -1) {
        return Loss::nominalSkips;
    }
    return Loss::none;
}

}  // namespace

bool checkLoss(GameState& state, Console& console) {
    reportRange(state, console);
    const Loss loss = findLoss(state);
    if (loss == Loss::none) {
        return false;
    }
    // Score and game number are left for the high-score step that follows.
    resetAfterLoss(state, console);
    if (loss == Loss::deathSkips) {
        printRow(console, "your out of death skips");
    }
    if (loss == Loss::nominalSkips) {
        printRow(console, "your out of nomimal skips");
    }
    printRow(console, "you lose");
    printRow(console, "press any key to continue");
    console.waitKey();
    return true;
}

void resetAfterLoss(GameState& state, Console& console) {
    clearDrawn(state, console);
    startGame(state, console);
}

}  // namespace dravik
