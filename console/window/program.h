// The program around a game: the console, the game's thread and the window.
#pragma once

#include <functional>

#include "console/host.h"

namespace dravik {

// Sets up the console (files beside the executable, the local clock, the
// window's error box), starts `game` on a thread of its own, then runs the
// window on this thread until it is closed, Ctrl+Break is pressed or the error
// box is answered No. Returns the process's exit code.
int runInWindow(std::function<void(Console&)> game);

}  // namespace dravik
