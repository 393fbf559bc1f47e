#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <ostream>
#include <string>

#include "console/console.h"

namespace dravik {
namespace {

struct NumberCase {
    float value;
    const char* text;
};

void PrintTo(const NumberCase& c, std::ostream* out) { *out << c.value << " as \"" << c.text << '"'; }

const NumberCase numberCases[] = {
    {0.0f, " 0"},
    {-0.0f, " 0"},
    {1.0f, " 1"},
    {-1.0f, "-1"},
    {45.0f, " 45"},
    {100.0f, " 100"},
    {9999999.0f, " 9999999"},
    {1234567.5f, " 1234568"},  // rounded to 7 significant digits
    {10000000.0f, " 1E+07"},
    {12345678.0f, " 1.234568E+07"},
    {-12345678.0f, "-1.234568E+07"},
    {123456789.0f, " 1.234568E+08"},
    {std::numeric_limits<float>::max(), " 3.402823E+38"},
    {0.5f, " .5"},
    {-0.25f, "-.25"},
    {1.25f, " 1.25"},
    {0.1f, " .1"},
    {1234.5678f, " 1234.568"},
    {0.001f, " .001"},
    {0.0001234f, " 1.234E-04"},
    {std::numeric_limits<float>::denorm_min(), " 1.401298E-45"},
    {std::numeric_limits<float>::quiet_NaN(), " NaN"},
    {std::numeric_limits<float>::infinity(), " Inf"},
    {-std::numeric_limits<float>::infinity(), "-Inf"},
};

class NumberTextCases : public ::testing::TestWithParam<NumberCase> {};

TEST_P(NumberTextCases, Text) { EXPECT_EQ(numberText(GetParam().value), GetParam().text); }

INSTANTIATE_TEST_SUITE_P(NumberText, NumberTextCases, ::testing::ValuesIn(numberCases));

// Across the whole range of singles: a sign, at most 7 significant digits, at
// most 13 characters.
TEST(NumberText, EveryTextIsSignedShortAndHasAtMostSevenDigits) {
    for (std::uint64_t bits = 0; bits <= 0xFFFFFFFFu; bits += 65537) {
        const float value = std::bit_cast<float>(static_cast<std::uint32_t>(bits));
        const std::string text = numberText(value);
        ASSERT_LE(text.size(), 13u) << text;
        ASSERT_TRUE(text[0] == ' ' || text[0] == '-') << text;
        std::string digits;
        for (char ch : text.substr(0, text.find('E'))) {
            if (ch >= '0' && ch <= '9' && !(digits.empty() && ch == '0')) digits += ch;
        }
        ASSERT_LE(digits.size(), 7u) << text;
    }
}

}  // namespace
}  // namespace dravik
