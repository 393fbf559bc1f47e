// The 80x25 text screen: cells, cursor and the printing rules.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <string_view>

#include "console/screen_types.h"

namespace dravik {

class TextScreen {
public:
    // Where the next character goes. `held`: a text ended at column 80 and the
    // cursor waits there; the next character begins a new row first.
    struct Position {
        int row = 0;
        int column = 0;
        bool held = false;
    };

    TextScreen();

    void printText(std::string_view text);
    void printItem(std::string_view text);  // fit rule, then printText
    void put(char32_t ch);                  // one character by the printing rules
    void endLine();
    void clear();
    void setCursorVisible(bool visible);

    Position position() const { return {row_, column_, held_}; }
    void setPosition(Position position);
    // Rows scrolled off so far, so that a caller can follow text that moved up.
    long scrolls() const { return scrolls_; }

    const Cell& at(int row, int column) const { return cells_[row * screenColumns + column]; }
    ScreenView view() const;
    // Copies the screen and the cells changed since the last call; false when
    // neither a cell nor the cursor changed. The first call reports every cell.
    bool takeChanges(ScreenView& view, std::bitset<screenCells>& changed);
    // True once after any change of a cell or of the cursor.
    bool takeNotice();

private:
    static constexpr int lastPrintRow = screenRows - 2;  // row 25 is never printed on

    void write(int index, Cell cell);
    void moveCursor(int row, int column);
    void newRow();
    void scroll();

    std::array<Cell, screenCells> cells_{};
    std::bitset<screenCells> changed_;
    std::uint8_t attr_ = 0x07;
    int row_ = 0;
    int column_ = 0;
    bool held_ = false;
    bool cursorVisible_ = false;
    long scrolls_ = 0;
    bool notice_ = false;
    int takenRow_ = -1;
    int takenColumn_ = -1;
    bool takenVisible_ = false;
};

}  // namespace dravik
