// The embedded font's tables, generated at build time by tools/embed_font.cpp.
#pragma once

#include "console/window/font.h"

namespace dravik::fontdata {

extern const Glyph glyphs[];
extern const int glyphCount;
extern const int missingGlyph;        // shown for characters the font lacks
extern const FontMapping mappings[];  // sorted by code point
extern const int mappingCount;

}  // namespace dravik::fontdata
