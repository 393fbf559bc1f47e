// The 8x16 console font embedded in the program, shared by the window and by
// the window tests, which read the screen back with the very same glyphs.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "console/screen_types.h"

namespace dravik {

inline constexpr int glyphWidth = 8;
inline constexpr int glyphHeight = 16;

// The text screen in pixels, as the window shows it and its tests read it.
inline constexpr int windowWidth = screenColumns * glyphWidth;
inline constexpr int windowHeight = screenRows * glyphHeight;
// The cursor is the classic underline: the cell's two bottom scan lines, drawn
// inverted so the character under it stays readable.
inline constexpr int cursorFirstLine = 14;

// One glyph: row 0 on top, bit 7 the leftmost pixel.
using Glyph = std::array<std::uint8_t, glyphHeight>;

struct FontMapping {
    char32_t codePoint;
    int glyph;  // index into fontGlyphs()
};

// The glyph a cell holding `c` shows. Control codes show their classic PC
// symbols (27 an arrow, 1 a face); characters the font lacks show missingGlyph().
const Glyph& glyphFor(char32_t c);

const Glyph& missingGlyph();
std::span<const Glyph> fontGlyphs();
// Every code point the font draws, with its glyph (several may share one).
std::span<const FontMapping> fontMappings();

}  // namespace dravik
