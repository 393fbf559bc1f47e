#pragma once

#include "console/console.h"
#include "game/game_state.h"

namespace dravik {

// The game's main procedure: runs for ever, until the console stops it.
void runGame(GameState& state, Console& console);

}  // namespace dravik
