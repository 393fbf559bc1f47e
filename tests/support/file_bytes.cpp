/*
 * Test helpers that treat files as raw byte vectors. They read a whole file, write one with
 * truncation, patch a little-endian float at a 1-based position, and print bytes as a hex dump for
 * failure messages. putFloat gets the float's bit pattern from bitsOf, and the other functions
 * stand alone.
 */
#include "tests/support/file_bytes.h"

#include <bit>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace dravik::test {

Bytes readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot read " + path.string());
    // Reading through istreambuf_iterator takes every byte unformatted, whitespace and zero bytes
    // included, up to end of file.
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void writeBytes(const std::filesystem::path& path, const Bytes& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

void putFloat(Bytes& bytes, int position, float value) {
    const std::uint32_t bits = bitsOf(value);
    // Position 1 is offset 0: position 5 writes offsets 4 to 7, so a 2-byte vector grows to 8.
    const auto offset = static_cast<std::size_t>(position - 1);
    if (bytes.size() < offset + 4) bytes.resize(offset + 4);
    for (std::size_t i = 0; i < 4; ++i)
        bytes[offset + i] = static_cast<std::uint8_t>(bits >> (8 * i));
}

std::uint32_t bitsOf(float value) { return std::bit_cast<std::uint32_t>(value); }

std::string hexBytes(const Bytes& bytes) {
    constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        // Every sixteenth byte begins a new line instead of taking a space, so byte 16 opens line
        // two.
        if (i > 0) text += i % 16 == 0 ? '\n' : ' ';
        text += {digits[bytes[i] >> 4], digits[bytes[i] & 15]};
    }
    return text;
}

}  // namespace dravik::test
