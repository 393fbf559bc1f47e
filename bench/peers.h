// The programs measured beside the game, in the same run and by the same
// method: Debian's xterm, and the floor program (floor_window.cpp), a bare
// Xlib window that is as fast as a window can show a key.
#pragma once

#include <string>
#include <vector>

#include "bench/cell_reader.h"
#include "bench/child_process.h"
#include "bench/figures.h"

namespace dravik::bench {

// A peer started here, with its mapped window found.
struct Peer {
    Peer(const Settings& settings, std::string programName,
         const std::vector<std::string>& command);

    std::string name;
    ChildProcess process;
    CellReader reader;
    XWindow window = 0;
};

// xterm with its cursor blinking, as ours does, running `cat` so that the
// terminal itself echoes what is typed. At the screen's top left, where the
// game's window, centred and opened later, covers only its lower right part.
std::vector<std::string> xtermEchoing();
// The same xterm printing one letter at once, then echoing: its start-up ends
// with that letter, its child's first output, on the screen.
std::vector<std::string> xtermPrinting();

// xterm's text area: 80x25 cells inside a border as wide on every side.
struct CellGrid {
    int border, cellWidth, cellHeight;
    Rect cell(int row, int column) const {
        return {border + column * cellWidth, border + row * cellHeight, cellWidth, cellHeight};
    }
};
// The grid of a window of `width` x `height`, if one fits.
std::optional<CellGrid> gridOf(std::pair<int, int> size);

// The floor at the screen's top right, clear of the others.
std::vector<std::string> floorProgram();
// The floor's one cell, white when it starts and at every second key after.
constexpr Rect floorCell{0, 0, 8, 16};

// Whether all pixels have one value; false for none.
bool oneColour(const std::vector<unsigned long>& pixels);

}  // namespace dravik::bench
