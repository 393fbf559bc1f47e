// dravik2: the card game in its window.
#include "console/window/program.h"
#include "game/game.h"
#include "game/game_state.h"

// runInWindow (console/window/program.cpp) sets the program up: signals, the window, the game's
// thread.
int main() {
    dravik::GameState state;
    return dravik::runInWindow(
        [&state](dravik::Console& console) { dravik::runGame(state, console); });
}
