#include "console/window/font.h"

#include <algorithm>

#include "console/window/font_data.h"

namespace dravik {
namespace {

// The symbols that the PC's code page shows for the control codes 0 to 31.
constexpr char32_t controlSymbols[32] = {
    U' ',      U'\u263A', U'\u263B', U'\u2665', U'\u2666', U'\u2663', U'\u2660', U'\u2022',
    U'\u25D8', U'\u25CB', U'\u25D9', U'\u2642', U'\u2640', U'\u266A', U'\u266B', U'\u263C',
    U'\u25BA', U'\u25C4', U'\u2195', U'\u203C', U'\u00B6', U'\u00A7', U'\u25AC', U'\u21A8',
    U'\u2191', U'\u2193', U'\u2192', U'\u2190', U'\u221F', U'\u2194', U'\u25B2', U'\u25BC',
};

}  // namespace

std::span<const Glyph> fontGlyphs() {
    return {fontdata::glyphs, static_cast<std::size_t>(fontdata::glyphCount)};
}

std::span<const FontMapping> fontMappings() {
    return {fontdata::mappings, static_cast<std::size_t>(fontdata::mappingCount)};
}

const Glyph& missingGlyph() { return fontdata::glyphs[fontdata::missingGlyph]; }

const Glyph& glyphFor(char32_t c) {
    if (c < 32) c = controlSymbols[c];
    else if (c == 0x7F) c = U'\u2302';
    const auto mappings = fontMappings();
    const auto it = std::lower_bound(mappings.begin(), mappings.end(), c,
                                     [](const FontMapping& m, char32_t u) { return m.codePoint < u; });
    if (it == mappings.end() || it->codePoint != c) return missingGlyph();
    return fontdata::glyphs[it->glyph];
}

}  // namespace dravik
