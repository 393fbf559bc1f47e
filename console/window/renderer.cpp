/*
 * Draws 8x16 glyph cells straight into an SDL window surface and tells SDL which parts changed.
 * CellCanvas writes each cell's pixels into the frame that attach() set through useFrame(),
 * records for each row the span of columns drawn, and present() shows those spans as one rectangle
 * per row, or the whole window after attach() or showWhole(). SurfaceCanvas supplies the surface
 * and SDL's update calls. ScreenRenderer pulls changed cells from the console, draws the cursor's
 * cell with its bottom lines inverted and switches that phase every 500 ms.
 */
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

// Writes the low bytesPerPixel bytes of the pixel: 0x00AABBCC at 3 bytes is stored CC BB AA in
// little-endian order and AA BB CC in big-endian order.
void store(Uint8* p, int bytesPerPixel, bool bigEndian, Uint32 pixel) {
    for (int b = 0; b < bytesPerPixel; ++b) {
        const int shift = bigEndian ? 8 * (bytesPerPixel - 1 - b) : 8 * b;
        p[b] = static_cast<Uint8>(pixel >> shift);
    }
}

}  // namespace

void prefault(void* pixels, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    // madvise needs a page-aligned start, so the start is rounded down to its page; the length
    // then runs to the frame's last byte.
    const auto begin = reinterpret_cast<std::uintptr_t>(pixels) & ~(page - 1);
    const auto end = reinterpret_cast<std::uintptr_t>(pixels) + bytes;
    // A failure only leaves the pages to be faulted in one by one.
    madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
    (void)pixels;
    (void)bytes;
#endif
}

void CellCanvas::useFrame(const Frame& frame, const std::array<Uint32, 16>& pixelOf) {
    frame_ = frame;
    pixelOf_ = pixelOf;
    anyDrawn_ = false;
    whole_ = true;
}

void CellCanvas::draw(int row, int column, const Cell& cell, bool cursor) {
    // Until an attach() succeeds there are no pixels and drawing does nothing.
    if (!frame_.pixels) return;
    const int top = row * glyphHeight, left = column * glyphWidth;
    // Clipping: in a frame 100 pixels high, row 6 starts at 96 and draws only 4 lines; a cell
    // wholly outside returns without being marked.
    const int lines = std::min(glyphHeight, frame_.height - top);
    const int pixels = std::min(glyphWidth, frame_.width - left);
    if (lines <= 0 || pixels <= 0) return;
    const Glyph& glyph = glyphFor(cell.ch);
    // The low nibble of attr is the foreground and the high nibble the background: 0x17 gives
    // colour 7 on colour 1.
    const Uint32 fg = pixelOf_[cell.attr & 0x0F], bg = pixelOf_[cell.attr >> 4 & 0x0F];
    const int bytes = frame_.bytesPerPixel;
    for (int line = 0; line < lines; ++line) {
        unsigned bits = glyph[line];
        // Flipping the bits from the cursor's first line on swaps foreground and background on
        // those lines only.
        if (cursor && line >= cursorFirstLine) bits ^= 0xFF;
        Uint8* p = frame_.pixels + (top + line) * frame_.pitch + left * bytes;
        for (int x = 0; x < pixels; ++x, p += bytes)
            store(p, bytes, frame_.bigEndian, bits & (0x80u >> x) ? fg : bg);
    }
    markDrawn(row, column);
}

void CellCanvas::markDrawn(int row, int column) {
    if (!anyDrawn_) {
        // The first draw since the last present resets every row to the empty span {columns_, -1},
        // from which the min and max below grow.
        drawn_.fill({columns_, -1});
        anyDrawn_ = true;
    }
    drawn_[row].from = std::min(drawn_[row].from, column);
    drawn_[row].to = std::max(drawn_[row].to, column);
}

void CellCanvas::present() {
    if (!frame_.pixels) return;
    // A whole-window show takes the place of the spans, which are dropped with it.
    if (std::exchange(whole_, false)) {
        showAll();
        anyDrawn_ = false;
        return;
    }
    if (!std::exchange(anyDrawn_, false)) return;
    std::array<SDL_Rect, screenRows> rects;
    int count = 0;
    for (int row = 0; row < rows_; ++row) {
        const Span& span = drawn_[row];
        if (span.to < span.from) continue;
        // Drawn cells lie inside the frame, but a cell may be cut by its edge.
        const int top = row * glyphHeight, left = span.from * glyphWidth;
        // The width is clipped to the frame, as a drawn cell at the edge may be cut.
        rects[count++] = {left, top,
                          std::min((span.to - span.from + 1) * glyphWidth, frame_.width - left),
                          std::min(glyphHeight, frame_.height - top)};
    }
    showRects(rects.data(), count);
}

bool SurfaceCanvas::attach() {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (!surface) return false;
    // Faulted in before the fill below, so the fill does not fault the frame page by page.
    prefault(surface->pixels, static_cast<std::size_t>(surface->h) * surface->pitch);
    std::array<Uint32, 16> pixelOf;
    // Each 0xRRGGBB entry is split into channels: 0xAA5500 gives red 0xAA, green 0x55 and blue 0.
    for (std::size_t i = 0; i < vgaPalette.size(); ++i)
        pixelOf[i] = SDL_MapRGB(surface->format, vgaPalette[i] >> 16 & 0xFF,
                                vgaPalette[i] >> 8 & 0xFF, vgaPalette[i] & 0xFF);
    SDL_FillRect(surface, nullptr, pixelOf[0]);
    // SDL keeps its window surfaces unlocked and in the machine's byte order.
    useFrame({static_cast<Uint8*>(surface->pixels), surface->pitch, surface->w, surface->h,
              surface->format->BytesPerPixel, SDL_BYTEORDER == SDL_BIG_ENDIAN},
             pixelOf);
    return true;
}

void SurfaceCanvas::showRects(const SDL_Rect* rects, int count) {
    SDL_UpdateWindowSurfaceRects(window_, rects, count);
}

void SurfaceCanvas::showAll() { SDL_UpdateWindowSurface(window_); }

bool ScreenRenderer::attach() {
    if (!canvas_->attach()) return false;
    // Every cell, the cursor's included, is drawn again; the next present shows the whole window
    // because useFrame() asked for that.
    for (int row = 0; row < screenRows; ++row)
        for (int column = 0; column < screenColumns; ++column) drawCell(row, column);
    return true;
}

void ScreenRenderer::update(HostConsole& console) {
    // When takeScreenChanges() gives false nothing is drawn and the cursor is not followed.
    if (!console.takeScreenChanges(view_, changed_)) return;
    for (int i = 0; i < screenCells; ++i)
        if (changed_[i]) drawCell(i / screenColumns, i % screenColumns);
    // The cursor is followed after the cells are drawn, so its cell is drawn last over the new
    // contents.
    followCursor();
}

void ScreenRenderer::drawCell(int row, int column) {
    const bool cursorHere = cursorShown_ && row == cursorRow_ && column == cursorColumn_;
    canvas_->draw(row, column, view_.at(row, column), cursorHere);
}

void ScreenRenderer::followCursor() {
    const bool active = view_.cursorVisible;
    // With no change to the cursor its blink phase and timer are left running.
    if (active == cursorActive_ && view_.cursorRow == cursorRow_ &&
        view_.cursorColumn == cursorColumn_)
        return;
    const bool wasShown = cursorShown_;
    const int oldRow = cursorRow_, oldColumn = cursorColumn_;
    cursorActive_ = active;
    cursorRow_ = view_.cursorRow;
    cursorColumn_ = view_.cursorColumn;
    cursorShown_ = active;  // a cursor that moves shows at once
    nextBlink_ = SDL_GetTicks64() + blinkMilliseconds;
    // The old cell is drawn without the cursor first, then the new one with it; when both are the
    // same cell the second draw wins.
    if (wasShown) drawCell(oldRow, oldColumn);
    if (cursorShown_) drawCell(cursorRow_, cursorColumn_);
}

std::optional<Uint64> ScreenRenderer::nextBlink() const {
    if (!cursorActive_) return std::nullopt;
    return nextBlink_;
}

void ScreenRenderer::blinkIfDue(Uint64 now) {
    // Each due call flips the phase, draws the cursor's cell and sets the next change 500 ms from
    // now.
    if (!cursorActive_ || now < nextBlink_) return;
    cursorShown_ = !cursorShown_;
    nextBlink_ = now + blinkMilliseconds;
    drawCell(cursorRow_, cursorColumn_);
}

}  // namespace dravik
