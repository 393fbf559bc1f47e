// The classic PC glyphs of the control codes: an answer echoes a typed control
// code as its glyph, and a screen cell holding one draws it so.
#pragma once

#include <array>

#include "console/host_only.h"

namespace dravik {

// Code 0 shows as a blank.
inline constexpr std::array<char32_t, 32> controlGlyphs = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

inline constexpr char32_t deleteCode = 0x7F;
inline constexpr char32_t deleteGlyph = U'\u2302';

// The glyph a character shows: control codes and Delete as their PC glyphs
// (1 shows U+263A, 27 shows U+2190), everything else as itself.
constexpr char32_t echoGlyph(char32_t code) {
    if (code < controlGlyphs.size()) return controlGlyphs[code];
    if (code == deleteCode) return deleteGlyph;
    return code;
}

}  // namespace dravik
