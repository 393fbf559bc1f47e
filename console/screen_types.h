// What the console's host and its parts share: the screen's size, its cells,
// a copy of the whole screen and the keys of the keyboard queue.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "console/host_only.h"

namespace dravik {

inline constexpr int screenColumns = 80;
inline constexpr int screenRows = 25;
inline constexpr int screenCells = screenColumns * screenRows;

// One key as the keyboard queue holds it.
struct Key {
    enum class Kind : std::uint8_t {
        Character,  // types `code`: printable characters and control codes alike
        Extended,   // arrows, function keys and the like: queued, never typed
    };
    Kind kind = Kind::Character;
    char32_t code = 0;

    static Key character(char32_t c) { return {Kind::Character, c}; }
    static Key extended(char32_t scanCode) { return {Kind::Extended, scanCode}; }
};

// The control codes that keys type and the answer's editing knows.
namespace keyCode {
inline constexpr char32_t bell = 7;
inline constexpr char32_t backspace = 8;
inline constexpr char32_t tab = 9;
inline constexpr char32_t enter = 13;
inline constexpr char32_t escape = 27;
}  // namespace keyCode

// One character cell of the text screen: a Unicode character and a VGA
// attribute (low nibble foreground, high nibble background colour).
struct Cell {
    char32_t ch = U' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A copy of the whole screen, taken under the console's lock.
struct ScreenView {
    std::array<Cell, screenCells> cells{};
    int cursorRow = 0;           // 0-based, 0..24
    int cursorColumn = 0;        // 0-based, 0..79 (a held line end shows at 79)
    bool cursorVisible = false;  // only while an answer is read

    const Cell& at(int row, int column) const { return cells[row * screenColumns + column]; }
    std::string rowText(int row) const;  // UTF-8, trailing blanks removed
};

}  // namespace dravik
