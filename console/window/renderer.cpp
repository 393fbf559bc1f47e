#include "console/window/renderer.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <utility>

namespace dravik {
namespace {

// The cursor blinks like a desktop text caret, 500 ms shown and 500 ms hidden:
// each change is one wake-up of an otherwise idle program.
constexpr Uint64 blinkMilliseconds = 500;

constexpr std::array<std::uint32_t, 16> vgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// A new frame is faulted in with one call rather than a page at a time as
// its first drawing touches it: on a virtual machine each fault is costly,
// and the first frame is about a megabyte.
void prefault(void* pixels, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto begin = reinterpret_cast<std::uintptr_t>(pixels) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(pixels) + bytes;
    // A failure only leaves the pages to be faulted in one by one.
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)pixels;
    (void)bytes;
#endif
}

void store(Uint8* p, int bytesPerPixel, Uint32 pixel) {
    switch (bytesPerPixel) {
        case 4: std::memcpy(p, &pixel, 4); break;
        case 2: {
            const auto v = static_cast<Uint16>(pixel);
            std::memcpy(p, &v, 2);
            break;
        }
        case 1: *p = static_cast<Uint8>(pixel); break;
        default:
            for (int b = 0; b < bytesPerPixel; ++b) {
                const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * b : 8 * (bytesPerPixel - 1 - b);
                p[b] = static_cast<Uint8>(pixel >> shift);
            }
    }
}

}  // namespace

CellCanvas::CellCanvas(SDL_Window* window, int columns, int rows)
    : window_(window), columns_(columns), rows_(std::min(rows, screenRows)) {}

bool CellCanvas::attach() {
    surface_ = SDL_GetWindowSurface(window_);
    if (!surface_) return false;
    prefault(surface_->pixels, static_cast<std::size_t>(surface_->h) * surface_->pitch);
    for (std::size_t i = 0; i < vgaPalette.size(); ++i)
        pixelOf_[i] = SDL_MapRGB(surface_->format, vgaPalette[i] >> 16 & 0xFF, vgaPalette[i] >> 8 & 0xFF,
                                 vgaPalette[i] & 0xFF);
    SDL_FillRect(surface_, nullptr, pixelOf_[0]);
    anyDrawn_ = false;
    wholeSurface_ = true;
    return true;
}

void CellCanvas::draw(int row, int column, const Cell& cell, bool cursor) {
    if (!surface_) return;
    const int top = row * glyphHeight, left = column * glyphWidth;
    const int lines = std::min(glyphHeight, surface_->h - top);
    const int pixels = std::min(glyphWidth, surface_->w - left);
    if (lines <= 0 || pixels <= 0) return;
    const Glyph& glyph = glyphFor(cell.ch);
    const Uint32 fg = pixelOf_[cell.attr & 0x0F], bg = pixelOf_[cell.attr >> 4 & 0x0F];
    const int bytesPerPixel = surface_->format->BytesPerPixel;
    if (SDL_MUSTLOCK(surface_)) SDL_LockSurface(surface_);
    for (int line = 0; line < lines; ++line) {
        unsigned bits = glyph[line];
        if (cursor && line >= cursorFirstLine) bits ^= 0xFF;
        auto* p = static_cast<Uint8*>(surface_->pixels) + (top + line) * surface_->pitch + left * bytesPerPixel;
        for (int x = 0; x < pixels; ++x, p += bytesPerPixel) store(p, bytesPerPixel, bits & (0x80u >> x) ? fg : bg);
    }
    if (SDL_MUSTLOCK(surface_)) SDL_UnlockSurface(surface_);
    markDrawn(row, column);
}

void CellCanvas::markDrawn(int row, int column) {
    if (!anyDrawn_) {
        drawn_.fill({columns_, -1});
        anyDrawn_ = true;
    }
    drawn_[row].from = std::min(drawn_[row].from, column);
    drawn_[row].to = std::max(drawn_[row].to, column);
}

void CellCanvas::present() {
    if (!surface_) return;
    if (std::exchange(wholeSurface_, false)) {
        SDL_UpdateWindowSurface(window_);
        anyDrawn_ = false;
        return;
    }
    if (!anyDrawn_) return;
    std::array<SDL_Rect, screenRows> rects;
    int count = 0;
    for (int row = 0; row < rows_; ++row) {
        const Span& span = drawn_[row];
        if (span.to < span.from) continue;
        // Drawn cells lie inside the surface, but a cell may be cut by its edge.
        const int top = row * glyphHeight, left = span.from * glyphWidth;
        rects[count++] = {left, top, std::min((span.to - span.from + 1) * glyphWidth, surface_->w - left),
                          std::min(glyphHeight, surface_->h - top)};
    }
    SDL_UpdateWindowSurfaceRects(window_, rects.data(), count);
    anyDrawn_ = false;
}

bool ScreenRenderer::attach() {
    if (!canvas_.attach()) return false;
    for (int row = 0; row < screenRows; ++row)
        for (int column = 0; column < screenColumns; ++column) drawCell(row, column);
    return true;
}

void ScreenRenderer::update(HostConsole& console) {
    if (!console.takeScreenChanges(view_, changed_)) return;
    for (int i = 0; i < screenCells; ++i)
        if (changed_[i]) drawCell(i / screenColumns, i % screenColumns);
    followCursor();
}

void ScreenRenderer::drawCell(int row, int column) {
    const bool cursorHere = cursorShown_ && row == cursorRow_ && column == cursorColumn_;
    canvas_.draw(row, column, view_.at(row, column), cursorHere);
}

void ScreenRenderer::followCursor() {
    const bool active = view_.cursorVisible;
    if (active == cursorActive_ && view_.cursorRow == cursorRow_ && view_.cursorColumn == cursorColumn_) return;
    const bool wasShown = cursorShown_;
    const int oldRow = cursorRow_, oldColumn = cursorColumn_;
    cursorActive_ = active;
    cursorRow_ = view_.cursorRow;
    cursorColumn_ = view_.cursorColumn;
    cursorShown_ = active;  // a cursor that moves shows at once
    nextBlink_ = SDL_GetTicks64() + blinkMilliseconds;
    if (wasShown) drawCell(oldRow, oldColumn);
    if (cursorShown_) drawCell(cursorRow_, cursorColumn_);
}

std::optional<Uint64> ScreenRenderer::nextBlink() const {
    if (!cursorActive_) return std::nullopt;
    return nextBlink_;
}

void ScreenRenderer::blinkIfDue(Uint64 now) {
    if (!cursorActive_ || now < nextBlink_) return;
    cursorShown_ = !cursorShown_;
    nextBlink_ = now + blinkMilliseconds;
    drawCell(cursorRow_, cursorColumn_);
}

}  // namespace dravik
