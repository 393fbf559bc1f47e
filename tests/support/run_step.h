// A step of the game run on a game thread, with a player at its waits.
#pragma once

#include <functional>
#include <vector>

#include "console/host.h"

namespace dravik::test {

// What the player does at one of the game's waits for input: press or queue
// keys, and look at the screen first if the test wants to.
using AtWait = std::function<void(HostConsole&)>;

// Runs `step` on a game thread of `console`. Each time the game waits for
// input, the next of `atWaits` acts; after the last, waits for `step` to
// return. Throws std::runtime_error when the game does not wait, or does not
// return, within `deadline`. The console is stopped afterwards.
void runStep(HostConsole& console, const std::function<void(Console&)>& step,
             const std::vector<AtWait>& atWaits);

}  // namespace dravik::test
