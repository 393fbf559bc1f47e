// Whole files as bytes, and floats as the 4 little-endian bytes a file holds.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace dravik::test {

using Bytes = std::vector<std::uint8_t>;

// Both throw std::runtime_error when the file cannot be read or written.
Bytes readBytes(const std::filesystem::path& path);
void writeBytes(const std::filesystem::path& path, const Bytes& bytes);

// Stores `value` little-endian at 1-based byte position p, first extending
// `bytes` with zeros as far as needed.
void putFloat(Bytes& bytes, int position, float value);
std::uint32_t bitsOf(float value);

// Two hex digits a byte, sixteen bytes a line: unlike a vector's, a failure
// message shows them all.
std::string hexBytes(const Bytes& bytes);

}  // namespace dravik::test
