/*
 * Redraws the status screen each turn from the drawn card and the lines. First, the sign texts and
 * each line's room below lineTop are recomputed into the state. Then it prints the header with
 * game and score, the current lines with their rooms, the card's changes and the skips left, row
 * by row.
 */
#include <string>

#include "game/steps.h"

namespace dravik {

namespace {

constexpr const char* lineLabel[lineCount] = {"line 1:", "line 2:", "line 3:"};
// Copied from strings, not assigned from literals: g++ 12 warns falsely (-Wrestrict) on those.
const std::string minusText = "-";
const std::string plusText = "+";

void setSignTexts(GameState& state) {
    for (int i = 0; i < lineCount; ++i) {
        // A sign that is neither value leaves the previous text in place.
        if (state.cardSign[i] == minusSign) {
            state.signText[i] = minusText;
        }
        if (state.cardSign[i] == plusSign) {
            state.signText[i] = plusText;
        }
    }
}

void setRooms(GameState& state) {
    for (int i = 0; i < lineCount; ++i) {
        // Example: a line at 33 has room 7.
        state.lineRoom[i] = lineTop - state.lineValue[i];
    }
}

}  // namespace

void showStatus(GameState& state, Console& console) {
    console.clearScreen();
    setSignTexts(state);
    setRooms(state);

    console.printItem("dravik 2 game:");
    printNumberItem(console, state.gameNumber);
    console.printItem("__score:");
    printNumberItem(console, state.score);
    console.endLine();

    console.printItem("current lines");
    console.endLine();
    for (int i = 0; i < lineCount; ++i) {
        console.printItem(lineLabel[i]);
        printNumberItem(console, state.lineValue[i]);
        console.printItem("/");
        printNumberItem(console, state.lineRoom[i]);
        console.endLine();
    }

    console.printItem("______________________");
    console.endLine();
    console.printItem("new lines");
    console.endLine();
    for (int i = 0; i < lineCount; ++i) {
        console.printItem(lineLabel[i]);
        // The sign is its own item, so a minus 0 still prints its minus.
        console.printItem(state.signText[i]);
        printNumberItem(console, state.cardAmount[i]);
        console.endLine();
    }

    console.printItem("death skips left:");
    printNumberItem(console, state.deathSkips);
    console.endLine();
    console.printItem("nominal skips left:");
    printNumberItem(console, state.nominalSkips);
    console.endLine();
}

}  // namespace dravik
