// Text as a screen row reads it back.
#pragma once

#include <string>

namespace dravik::test {

// `text` without its trailing blanks.
inline std::string trimmed(std::string text) {
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
}

}  // namespace dravik::test
