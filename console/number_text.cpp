#include <charconv>
#include <cmath>
#include <cstdlib>

#include "console/console.h"

namespace dravik {

// Choices: a fraction has no leading zero (" .5"); below 0.001 the exponent form
// with a minus exponent is used (" 1.234E-04"); NaN and infinities print as
// " NaN", " Inf" and "-Inf".
std::string numberText(float value) {
    if (std::isnan(value)) return " NaN";
    if (std::isinf(value)) return value > 0 ? " Inf" : "-Inf";

    std::string text(1, value < 0 ? '-' : ' ');
    const double magnitude = std::fabs(static_cast<double>(value));
    if (magnitude == 0) return text + '0';

    // Rounded to 7 significant digits: "d.dddddde+xx".
    char scientific[32]{};
    std::to_chars(scientific, scientific + sizeof scientific - 1, magnitude,
                  std::chars_format::scientific, 6);
    std::string digits(1, scientific[0]);
    digits.append(scientific + 2, 6);
    const int exponent = std::atoi(scientific + 9);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    if (exponent >= 7 || exponent < -3) {
        text += digits[0];
        if (digits.size() > 1) text.append(".").append(digits, 1);
        // A single's exponent always has two digits: -45 to 38.
        const int power = std::abs(exponent);
        text += 'E';
        text += exponent < 0 ? '-' : '+';
        text += static_cast<char>('0' + power / 10);
        text += static_cast<char>('0' + power % 10);
    } else if (exponent >= 0) {
        const auto whole = static_cast<std::size_t>(exponent) + 1;
        if (digits.size() <= whole) {
            text.append(digits).append(whole - digits.size(), '0');
        } else {
            text.append(digits, 0, whole).append(".").append(digits, whole);
        }
    } else {
        text.append(".").append(static_cast<std::size_t>(-exponent - 1), '0').append(digits);
    }
    return text;
}

}  // namespace dravik
