/*
 * Keeps the 80x25 cells and the cursor, prints characters by the wrapping rules, and records what
 * changed for a host reading the screen. put writes at the cursor and moves right; at column 79 it
 * holds instead, so the next character starts a new row. Only rows 0 to 23 are printed on, and
 * going past row 23 scrolls them up, leaving row 24 alone. write and moveCursor feed the change
 * bits and the notice flag that takeChanges and takeNotice report and clear.
 */
#include "console/text_screen.h"

#include "console/utf8.h"

namespace dravik {

std::string ScreenView::rowText(int row) const {
    int end = screenColumns;
    while (end > 0 && at(row, end - 1).ch == U' ') --end;
    std::string text;
    text.reserve(end);
    for (int column = 0; column < end; ++column) utf8::append(text, at(row, column).ch);
    return text;
}

// Every bit starts set, so the first takeChanges reports all cells.
TextScreen::TextScreen() { changed_.set(); }

void TextScreen::printText(std::string_view text) {
    for (std::size_t at = 0; at < text.size();) put(utf8::next(text, at));
}

void TextScreen::printItem(std::string_view text) {
    const auto length = utf8::codePointCount(text);
    // At column 75, an item of 6 code points gives 81, over 80, so it starts a new row. At column
    // 0, or when held, no row is started here: put starts it anyway.
    if (column_ > 0 && !held_ && static_cast<std::size_t>(column_) + length > screenColumns)
        newRow();
    printText(text);
}

void TextScreen::put(char32_t ch) {
    if (held_) newRow();
    write(row_ * screenColumns + column_, Cell{ch, attr_});
    if (column_ == screenColumns - 1) {
        held_ = true;
    } else {
        moveCursor(row_, column_ + 1);
    }
}

void TextScreen::endLine() { newRow(); }

void TextScreen::clear() {
    // Cells already blank in the current attribute are skipped by write, so only the ones that
    // differ are marked.
    for (int index = 0; index < screenCells; ++index) write(index, Cell{U' ', attr_});
    held_ = false;
    moveCursor(0, 0);
}

void TextScreen::setCursorVisible(bool visible) {
    // A visibility change raises the notice but marks no cell; takeChanges compares visibility on
    // its own.
    if (visible != cursorVisible_) notice_ = true;
    cursorVisible_ = visible;
}

void TextScreen::setPosition(Position position) {
    held_ = position.held;
    moveCursor(position.row, position.column);
}

ScreenView TextScreen::view() const {
    ScreenView view;
    view.cells = cells_;
    view.cursorRow = row_;
    view.cursorColumn = column_;
    view.cursorVisible = cursorVisible_;
    return view;
}

bool TextScreen::takeChanges(ScreenView& view, std::bitset<screenCells>& changed) {
    view = this->view();
    changed = changed_;
    // The taken values start at -1, so the first call always reports the cursor as changed.
    const bool cursorChanged =
        row_ != takenRow_ || column_ != takenColumn_ || cursorVisible_ != takenVisible_;
    changed_.reset();
    takenRow_ = row_;
    takenColumn_ = column_;
    takenVisible_ = cursorVisible_;
    return changed.any() || cursorChanged;
}

bool TextScreen::takeNotice() {
    const bool notice = notice_;
    notice_ = false;
    return notice;
}

void TextScreen::write(int index, Cell cell) {
    // Rewriting an equal cell sets no bit and no notice, so reprinting the same text reports
    // nothing.
    if (cells_[index] == cell) return;
    cells_[index] = cell;
    changed_.set(index);
    notice_ = true;
}

void TextScreen::moveCursor(int row, int column) {
    if (row != row_ || column != column_) notice_ = true;
    row_ = row;
    column_ = column;
}

void TextScreen::newRow() {
    held_ = false;
    if (row_ < lastPrintRow) {
        moveCursor(row_ + 1, 0);
    } else {
        scroll();
        moveCursor(lastPrintRow, 0);
    }
}

void TextScreen::scroll() {
    // Rows 1 to 23 move up to rows 0 to 22 and row 23 is blanked; scrolls_ lets an answer being
    // edited find where it began.
    for (int index = 0; index < lastPrintRow * screenColumns; ++index) {
        write(index, cells_[index + screenColumns]);
    }
    for (int column = 0; column < screenColumns; ++column) {
        write(lastPrintRow * screenColumns + column, Cell{U' ', attr_});
    }
    ++scrolls_;
}

}  // namespace dravik
