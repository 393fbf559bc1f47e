/*
 * Finds the glyph for a character: echoGlyph() maps it first, then a binary search through the
 * mappings, sorted by code point, finds its glyph, and a code point the font lacks gets the
 * missing glyph.
 */
#include "console/window/font.h"

#include <algorithm>

#include "console/control_glyphs.h"
#include "console/window/font_data.h"

namespace dravik {

std::span<const Glyph> fontGlyphs() {
    return {fontdata::glyphs, static_cast<std::size_t>(fontdata::glyphCount)};
}

std::span<const FontMapping> fontMappings() {
    return {fontdata::mappings, static_cast<std::size_t>(fontdata::mappingCount)};
}

const Glyph& missingGlyph() { return fontdata::glyphs[fontdata::missingGlyph]; }

const Glyph& glyphFor(char32_t c) {
    c = echoGlyph(c);
    const auto mappings = fontMappings();
    const auto it =
        std::lower_bound(mappings.begin(), mappings.end(), c,
                         [](const FontMapping& m, char32_t u) { return m.codePoint < u; });
    // lower_bound gives the first entry not below c, which may be a larger code point, hence the
    // equality check.
    if (it == mappings.end() || it->codePoint != c) return missingGlyph();
    return fontdata::glyphs[it->glyph];
}

}  // namespace dravik
