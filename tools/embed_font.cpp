// Build-time tool: turns 8x16 PSF console fonts (PSF1 or PSF2, with their
// Unicode tables, already decompressed) into a C++ source holding the glyph
// bitmaps and a sorted code point -> glyph table.
//
//   embed_font OUTPUT.cpp FONT.psf [MORE.psf ...]
//
// Fonts are merged in the order given: a code point takes its glyph from the
// first font that maps it, later fonts only fill the gaps.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr int glyphHeight = 16;
using Glyph = std::array<std::uint8_t, glyphHeight>;

struct Font {
    std::vector<Glyph> glyphs;
    std::map<char32_t, int> glyphOf;  // code point -> index into glyphs
};

std::vector<std::uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
    if (at + 4 > d.size()) throw std::runtime_error("truncated PSF2 header");
    return d[at] | d[at + 1] << 8 | d[at + 2] << 16 | std::uint32_t(d[at + 3]) << 24;
}

void readGlyphs(Font& font, const std::vector<std::uint8_t>& d, std::size_t at,
                std::size_t count) {
    if (at + count * glyphHeight > d.size()) throw std::runtime_error("truncated glyph data");
    for (std::size_t g = 0; g < count; ++g) {
        Glyph glyph;
        std::copy_n(d.begin() + static_cast<std::ptrdiff_t>(at + g * glyphHeight), glyphHeight,
                    glyph.begin());
        font.glyphs.push_back(glyph);
    }
}

void map(Font& font, char32_t codePoint, int glyph) { font.glyphOf.emplace(codePoint, glyph); }

// PSF1: 16-bit code points per glyph, 0xFFFF ends a glyph's list, 0xFFFE
// starts its combining sequences (skipped: a cell holds one code point).
Font parsePsf1(const std::vector<std::uint8_t>& d) {
    if (d.size() < 4) throw std::runtime_error("truncated PSF1 header");
    const int mode = d[2];
    if (d[3] != glyphHeight) throw std::runtime_error("not an 8x16 font");
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    Font font;
    readGlyphs(font, d, 4, count);
    if (!(mode & 0x02)) throw std::runtime_error("font has no Unicode table");
    std::size_t at = 4 + count * glyphHeight;
    bool inSequence = false;
    for (std::size_t g = 0; g < count && at + 1 < d.size(); at += 2) {
        const char32_t u = d[at] | d[at + 1] << 8;
        if (u == 0xFFFF) {
            ++g;
            inSequence = false;
        } else if (u == 0xFFFE) {
            inSequence = true;
        } else if (!inSequence) {
            map(font, u, static_cast<int>(g));
        }
    }
    return font;
}

// PSF2: UTF-8 code points per glyph, 0xFF ends a glyph's list, 0xFE starts
// its combining sequences.
Font parsePsf2(const std::vector<std::uint8_t>& d) {
    const std::uint32_t headerSize = le32(d, 8), flags = le32(d, 12), count = le32(d, 16);
    const std::uint32_t charSize = le32(d, 20), height = le32(d, 24), width = le32(d, 28);
    if (width != 8 || height != glyphHeight || charSize != glyphHeight)
        throw std::runtime_error("not an 8x16 font");
    Font font;
    readGlyphs(font, d, headerSize, count);
    if (!(flags & 0x01)) throw std::runtime_error("font has no Unicode table");
    std::size_t at = headerSize + std::size_t(count) * glyphHeight;
    bool inSequence = false;
    for (std::uint32_t g = 0; g < count && at < d.size();) {
        const std::uint8_t b = d[at];
        if (b == 0xFF) {
            ++g;
            ++at;
            inSequence = false;
            continue;
        }
        if (b == 0xFE) {
            inSequence = true;
            ++at;
            continue;
        }
        const int length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : 2;
        if (at + length > d.size()) throw std::runtime_error("truncated Unicode table");
        char32_t u = length == 1 ? b : b & (0x7F >> length);
        for (int i = 1; i < length; ++i) u = u << 6 | (d[at + i] & 0x3F);
        at += length;
        if (!inSequence) map(font, u, static_cast<int>(g));
    }
    return font;
}

Font parse(const std::vector<std::uint8_t>& d) {
    if (d.size() >= 2 && d[0] == 0x36 && d[1] == 0x04) return parsePsf1(d);
    if (d.size() >= 4 && d[0] == 0x72 && d[1] == 0xB5 && d[2] == 0x4A && d[3] == 0x86)
        return parsePsf2(d);
    throw std::runtime_error("not a PSF font");
}

// Code points that VGA fonts often lack, drawn with the glyph of a look-alike.
constexpr std::pair<char32_t, char32_t> standIns[] = {
    {0x25BA, 0x25B6},  // black right-pointing pointer
    {0x25C4, 0x25C0},  // black left-pointing pointer
};

// Shown for characters no font has: a hollow box with a dot, unlike any
// glyph of a text font.
constexpr Glyph missingGlyph = {0x00, 0x00, 0x7E, 0x42, 0x42, 0x42, 0x42, 0x5A,
                                0x5A, 0x42, 0x42, 0x42, 0x42, 0x7E, 0x00, 0x00};

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s OUTPUT.cpp FONT.psf [MORE.psf ...]\n", argv[0]);
        return 2;
    }
    try {
        std::vector<Glyph> glyphs;
        std::map<Glyph, int> indexOf;
        std::map<char32_t, int> glyphOf;
        auto intern = [&](const Glyph& g) {
            auto [it, added] = indexOf.emplace(g, static_cast<int>(glyphs.size()));
            if (added) glyphs.push_back(g);
            return it->second;
        };
        for (int i = 2; i < argc; ++i) {
            const Font font = parse(readFile(argv[i]));
            for (const auto& [codePoint, glyph] : font.glyphOf)
                if (!glyphOf.contains(codePoint)) glyphOf[codePoint] = intern(font.glyphs[glyph]);
        }
        for (const auto& [wanted, likeness] : standIns)
            if (!glyphOf.contains(wanted) && glyphOf.contains(likeness))
                glyphOf[wanted] = glyphOf[likeness];
        if (indexOf.contains(missingGlyph))
            throw std::runtime_error("the missing-glyph box is a glyph of the font");
        const int missing = intern(missingGlyph);

        std::ofstream out(argv[1]);
        out << "// Generated by tools/embed_font.cpp from";
        for (int i = 2; i < argc; ++i)
            out << ' ' << std::filesystem::path(argv[i]).filename().string();
        out << ". Do not edit.\n#include \"console/window/font_data.h\"\n\nnamespace "
               "dravik::fontdata {\n\n";
        out << "const Glyph glyphs[" << glyphs.size() << "] = {\n";
        char hex[8];
        for (const Glyph& g : glyphs) {
            out << "    {{";
            for (int row = 0; row < glyphHeight; ++row) {
                std::snprintf(hex, sizeof hex, "0x%02X", g[row]);
                out << hex << (row + 1 < glyphHeight ? "," : "");
            }
            out << "}},\n";
        }
        out << "};\nconst int glyphCount = " << glyphs.size()
            << ";\nconst int missingGlyph = " << missing << ";\n\n";
        out << "const FontMapping mappings[" << glyphOf.size() << "] = {\n";
        for (const auto& [codePoint, glyph] : glyphOf)
            out << "    {" << std::uint32_t(codePoint) << "u, " << glyph << "},\n";
        out << "};\nconst int mappingCount = " << glyphOf.size()
            << ";\n\n}  // namespace dravik::fontdata\n";
        if (!out) throw std::runtime_error(std::string("cannot write ") + argv[1]);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "embed_font: %s\n", e.what());
        return 1;
    }
    return 0;
}
