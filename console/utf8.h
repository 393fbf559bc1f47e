// UTF-8 in and out: the game's texts are UTF-8, the screen holds code points.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "console/host_only.h"

namespace dravik::utf8 {

inline constexpr char32_t replacement = U'\uFFFD';

// Decodes the code point that starts at text[at] and moves `at` past it. A
// malformed sequence yields U+FFFD and moves on by one byte.
inline char32_t next(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    if (lead < 0x80) {
        ++at;
        return lead;
    }
    std::size_t length = 0;
    char32_t smallest = 0;  // below it the sequence is an overlong form
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        smallest = 0x10000;
    } else {
        ++at;
        return replacement;
    }
    char32_t code = lead & (0x7F >> length);
    if (text.size() - at < length) {
        ++at;
        return replacement;
    }
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if ((byte & 0xC0) != 0x80) {
            ++at;
            return replacement;
        }
        code = (code << 6) | (byte & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
        ++at;
        return replacement;
    }
    at += length;
    return code;
}

std::size_t codePointCount(std::string_view text);

// Appends `code` as UTF-8; a value that is no code point appends U+FFFD.
void append(std::string& out, char32_t code);

std::string encode(std::u32string_view codes);
std::u32string decode(std::string_view text);

}  // namespace dravik::utf8
