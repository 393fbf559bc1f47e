/*
 * Converts whole strings between UTF-8 and code points by looping over the header's next(), which
 * decodes one code point and moves a byte offset past it, and append(), which writes one code
 * point as one to four bytes.
 */
#include "console/utf8.h"

namespace dravik::utf8 {

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    // The loop advances only through next(), so each malformed byte counts as one code point, just
    // as decode() turns it into one U+FFFD.
    for (std::size_t at = 0; at < text.size(); ++count) next(text, at);
    return count;
}

void append(std::string& out, char32_t code) {
    if (code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) code = replacement;
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        // Two bytes carry 11 bits: U+00E9 gives 0xC0|0x03 and 0x80|0x29, that is C3 A9.
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::string encode(std::u32string_view codes) {
    std::string out;
    out.reserve(codes.size());
    for (char32_t code : codes) append(out, code);
    return out;
}

std::u32string decode(std::string_view text) {
    std::u32string codes;
    codes.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) codes += next(text, at);
    return codes;
}

}  // namespace dravik::utf8
