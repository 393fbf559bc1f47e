// Drawing text cells into a window: a window's surface seen as a grid of 8x16
// character cells, and the console's whole text screen with its cursor.
#pragma once

#include <SDL.h>

#include <algorithm>
#include <array>
#include <bitset>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>

#include "console/host.h"
#include "console/window/font.h"

namespace dravik {

// The 16 colours of the VGA text screen, as 0xRRGGBB.
inline constexpr std::array<std::uint32_t, 16> vgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// Faults a new frame in with one call rather than a page at a time as its
// first drawing touches it: on a virtual machine each fault is costly, and
// a frame is about a megabyte.
void prefault(void* pixels, std::size_t bytes);

// A window's pixels as a grid of cells in the 16 VGA colours. Drawing is
// clipped to the window, whatever size a window manager or another program
// gave it; cells outside it are not shown, and the rest of a larger window
// stays black.
class CellCanvas {
public:
    virtual ~CellCanvas() = default;

    // Takes the window's pixels anew, as after it was made or resized, all
    // black; false when there are none.
    virtual bool attach() = 0;
    void draw(int row, int column, const Cell& cell, bool cursor = false);
    // The whole window again, as after it was uncovered.
    void showWhole() { whole_ = true; }
    // Hands the cells drawn since the last call to the screen.
    void present();

protected:
    CellCanvas(int columns, int rows) : columns_(columns), rows_(std::min(rows, screenRows)) {}

    // The pixels the cells are drawn into, as attach() left them.
    struct Frame {
        Uint8* pixels = nullptr;
        int pitch = 0, width = 0, height = 0, bytesPerPixel = 0;
        bool bigEndian = false;
    };
    // Sets the frame and the pixel value of each colour; all of it to be shown.
    void useFrame(const Frame& frame, const std::array<Uint32, 16>& pixelOf);
    virtual void showRects(const SDL_Rect* rects, int count) = 0;
    virtual void showAll() = 0;

private:
    void markDrawn(int row, int column);

    int columns_, rows_;
    Frame frame_;
    std::array<Uint32, 16> pixelOf_{};
    // The drawn span of each row, columns from..to; none drawn when to < from.
    struct Span {
        int from, to;
    };
    std::array<Span, screenRows> drawn_{};
    bool anyDrawn_ = false;
    bool whole_ = false;
};

// The cells on SDL's surface of the window.
class SurfaceCanvas final : public CellCanvas {
public:
    SurfaceCanvas(SDL_Window* window, int columns, int rows)
        : CellCanvas(columns, rows), window_(window) {}
    bool attach() override;

private:
    void showRects(const SDL_Rect* rects, int count) override;
    void showAll() override;

    SDL_Window* window_;
};

// The console's text screen on the main window: draws the cells that changed
// and blinks the cursor while an answer is read.
class ScreenRenderer {
public:
    explicit ScreenRenderer(std::unique_ptr<CellCanvas> canvas) : canvas_(std::move(canvas)) {}

    // After the window was made or resized: the whole screen again.
    bool attach();
    // Draws what changed on the console's screen since the last call.
    void update(HostConsole& console);
    // When the cursor next changes its blink phase, in SDL ticks.
    std::optional<Uint64> nextBlink() const;
    void blinkIfDue(Uint64 now);
    void present() { canvas_->present(); }
    void showWhole() { canvas_->showWhole(); }

private:
    void drawCell(int row, int column);
    void followCursor();

    std::unique_ptr<CellCanvas> canvas_;
    ScreenView view_;
    std::bitset<screenCells> changed_;
    bool cursorActive_ = false;  // the console shows a cursor: it blinks
    bool cursorShown_ = false;   // in its visible phase
    int cursorRow_ = 0, cursorColumn_ = 0;
    Uint64 nextBlink_ = 0;
};

}  // namespace dravik
