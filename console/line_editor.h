// The rules of an answer: what each typed key does to the line and the screen.
#pragma once

#include <cstddef>
#include <string>

#include "console/screen_types.h"
#include "console/text_screen.h"

namespace dravik {

class LineEditor {
public:
    static constexpr std::size_t maxLength = 255;

    enum class Step {
        More,   // go on reading keys
        Pause,  // the bell: pause a quarter of a second, then go on
        Done,   // Enter: the answer is complete and its line end printed
    };

    // The answer begins at the screen's cursor.
    explicit LineEditor(TextScreen& screen);

    Step press(Key key);
    std::string answer() const;  // UTF-8, without the quotes of a quoted value

private:
    bool quoted() const;
    bool closed() const;
    void type(char32_t code);
    void eraseLast();

    TextScreen& screen_;
    TextScreen::Position start_;
    long startScrolls_;
    std::u32string typed_;  // as typed, quotes included
};

}  // namespace dravik
