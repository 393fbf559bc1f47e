/*
 * Checks numberText, which turns a single-precision value into its printed text, first against a
 * table of cases and then against a sweep of bit patterns. The table fixes the format: a leading
 * space or minus sign, at most seven significant digits, no zero before the point, exponent form
 * from ten million up and below a thousandth, and NaN and Inf spelled out. The sweep checks only
 * the shape rules: sign, length and digit count.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <string>

#include "console/console.h"
#include "tests/support/case_names.h"

namespace dravik {
namespace {

using test::operator<<;

struct NumberCase {
    const char* name;
    float value;
    const char* text;
};

const NumberCase numberCases[] = {
    {"zero", 0.0f, " 0"},
    {"minus zero", -0.0f, " 0"},
    {"one", 1.0f, " 1"},
    {"minus one", -1.0f, "-1"},
    {"two digits", 45.0f, " 45"},
    {"trailing zeros", 100.0f, " 100"},
    {"the largest whole number of 7 digits", 9999999.0f, " 9999999"},
    {"rounded to 7 significant digits", 1234567.5f, " 1234568"},
    {"ten million in exponent form", 10000000.0f, " 1E+07"},
    {"exponent form rounds to 7 digits", 12345678.0f, " 1.234568E+07"},
    {"a negative number in exponent form", -12345678.0f, "-1.234568E+07"},
    {"a larger exponent", 123456789.0f, " 1.234568E+08"},
    {"the largest single", std::numeric_limits<float>::max(), " 3.402823E+38"},
    {"a half without a leading zero", 0.5f, " .5"},
    {"a negative fraction", -0.25f, "-.25"},
    {"a whole part and a fraction", 1.25f, " 1.25"},
    {"a tenth", 0.1f, " .1"},
    {"a fraction rounded to 7 digits", 1234.5678f, " 1234.568"},
    {"a thousandth", 0.001f, " .001"},
    {"below a thousandth in exponent form", 0.0001234f, " 1.234E-04"},
    {"the smallest denormal", std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
    {"not a number", std::numeric_limits<float>::quiet_NaN(), " NaN"},
    {"infinity", std::numeric_limits<float>::infinity(), " Inf"},
    {"minus infinity", -std::numeric_limits<float>::infinity(), "-Inf"},
};

class NumberTextCases : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextCases, Text) { EXPECT_EQ(numberText(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(NumberText, NumberTextCases, ::testing::ValuesIn(numberCases),
                         test::CaseName());

// Across the whole range of singles: a sign, at most 7 significant digits, at
// most 13 characters.
TEST(NumberText, EveryTextIsSignedShortAndHasAtMostSevenDigits) {
    // A step of 65537 visits 65536 patterns, from 0 up to 0xFFFFFFFF itself, since 65535 × 65537 =
    // 2^32 − 1. Both 16-bit halves change on each step, so sign, exponent and mantissa bits all
    // vary. The 64-bit counter cannot wrap when it passes the end.
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65537) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        const std::string text = numberText(value);
        ASSERT_LE(text.size(), 13u) << text;
        ASSERT_TRUE(text[0] == ' ' || text[0] == '-') << text;
        std::string digits;
        // Only the part before E is counted, so exponent digits are not, and zeros before the
        // first nonzero digit are skipped: " .001" counts one digit and " 100" three.
        for (char ch : text.substr(0, text.find('E'))) {
            if (ch >= '0' && ch <= '9' && !(digits.empty() && ch == '0')) digits += ch;
        }
        ASSERT_LE(digits.size(), 7u) << text;
    }
}

}  // namespace
}  // namespace dravik
