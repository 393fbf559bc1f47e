// numberText on arbitrary float bits: its length, its sign, and for every
// finite value the number it reads back as.
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/console.h"
#include "fuzz/check.h"

namespace {

constexpr std::size_t longestText = 13;  // "-1.234568E+38"

// The whole text as a number; false when it is not one from end to end.
bool parse(const std::string& text, double& value) {
    const char* begin = text.c_str();
    char* end = nullptr;
    value = std::strtod(begin, &end);
    return end != begin && *end == '\0';
}

// The value rounded to 7 significant digits, as the C library rounds it.
double roundedTo7Digits(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.6e", static_cast<double>(value));
    return std::strtod(text, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4 && i < size; ++i) bits |= std::uint32_t{data[i]} << (8 * i);
    const float value = std::bit_cast<float>(bits);

    const std::string text = dravik::numberText(value);
    FUZZ_CHECK(!text.empty() && text.size() <= longestText);
    FUZZ_CHECK(text[0] == (value < 0 ? '-' : ' '));
    if (!std::isfinite(value)) return 0;

    double read = 0;
    FUZZ_CHECK(parse(text, read));
    FUZZ_CHECK(read == roundedTo7Digits(value));
    const double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude >= 1e7) FUZZ_CHECK(text.find("E+") != std::string::npos);
    if (magnitude < 1e7 && std::trunc(value) == value) {
        FUZZ_CHECK(text.find_first_not_of("0123456789", 1) == std::string::npos);
        FUZZ_CHECK(read == value);
    }
    return 0;
}
