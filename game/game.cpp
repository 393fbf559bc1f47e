#include "game/game.h"

namespace dravik {

// Placeholder until the turn cycle lands: a prompt that echoes answers.
void runGame(GameState&, Console& console) {
    for (;;) {
        console.printText("accept(y/n)");
        console.printText("? ");
        console.printItem(console.readAnswer());
        console.endLine();
    }
}

}  // namespace dravik
