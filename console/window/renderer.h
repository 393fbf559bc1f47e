// Drawing text cells into a window: a window's surface seen as a grid of 8x16
// character cells, and the console's whole text screen with its cursor.
#pragma once

#include <SDL.h>

#include <array>
#include <bitset>
#include <cstdint>
#include <optional>

#include "console/host.h"
#include "console/window/font.h"

namespace dravik {

// A window's surface as cells. Drawing is clipped to the surface, whatever
// size a window manager or another program gave the window; cells outside it
// are simply not shown, and the rest of a larger window stays black.
class CellCanvas {
public:
    CellCanvas(SDL_Window* window, int columns, int rows);

    // Takes the window's surface anew, as after it was made or resized, and
    // clears it to black; false when there is none.
    bool attach();
    void draw(int row, int column, const Cell& cell, bool cursor = false);
    // Hands the cells drawn since the last call to the screen.
    void present();

private:
    void markDrawn(int row, int column);

    SDL_Window* window_;
    int columns_, rows_;
    SDL_Surface* surface_ = nullptr;
    std::array<Uint32, 16> pixelOf_{};
    // The drawn span of each row, columns from..to; none drawn when to < from.
    struct Span {
        int from, to;
    };
    std::array<Span, screenRows> drawn_{};
    bool anyDrawn_ = false;
    bool wholeSurface_ = false;  // a new surface goes to the screen whole
};

// The console's text screen on the main window: draws the cells that changed
// and blinks the cursor while an answer is read.
class ScreenRenderer {
public:
    explicit ScreenRenderer(SDL_Window* window) : canvas_(window, screenColumns, screenRows) {}

    // After the window was made or resized: the whole screen again.
    bool attach();
    // Draws what changed on the console's screen since the last call.
    void update(HostConsole& console);
    // When the cursor next changes its blink phase, in SDL ticks.
    std::optional<Uint64> nextBlink() const;
    void blinkIfDue(Uint64 now);
    void present() { canvas_.present(); }

private:
    void drawCell(int row, int column);
    void followCursor();

    CellCanvas canvas_;
    ScreenView view_;
    std::bitset<screenCells> changed_;
    bool cursorActive_ = false;  // the console shows a cursor: it blinks
    bool cursorShown_ = false;   // in its visible phase
    int cursorRow_ = 0, cursorColumn_ = 0;
    Uint64 nextBlink_ = 0;
};

}  // namespace dravik
