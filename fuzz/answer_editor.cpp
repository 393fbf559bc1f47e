// Arbitrary key sequences typed into answers, one answer after another on the
// same screen. After every key the screen, the cursor, the scrolling and the
// stored answer are checked against a model of the answer rules.
#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "console/control_glyphs.h"
#include "console/line_editor.h"
#include "console/text_screen.h"
#include "fuzz/check.h"

namespace {

using dravik::Cell;
using dravik::Key;
using dravik::LineEditor;
using dravik::TextScreen;
namespace keyCode = dravik::keyCode;
using dravik::screenColumns;
using dravik::screenRows;

// The checks expect every row below this one to stay blank, and count one scroll for each virtual
// row the answer reaches past it.
constexpr int lastPrintRow = screenRows - 2;  // the bottom row is never printed on
constexpr Cell blank{};
// Counted in code points: the model drops any character typed beyond this, and the final check
// measures the stored answer the same way.
constexpr std::size_t longestAnswer = 255;
// Tabs pad the answer itself, not the screen column: with three characters typed, a tab adds five
// spaces to make eight.
constexpr std::size_t tabStop = 8;

// The input: a start row, a start column (or column 80 held), then the keys.
class Input {
public:
    Input(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    bool empty() const { return at_ == size_; }
    // Gives 0 once the data runs out, so even empty input yields start row 0 and column 0.
    std::uint8_t byte() { return empty() ? 0 : data_[at_++]; }

    // Control codes and ASCII as themselves, then extended keys, then code
    // points beyond ASCII (no surrogates), which take two more bytes.
    bool nextKey(Key& key) {
        if (empty()) return false;
        const std::uint8_t lead = byte();
        if (lead < 0x80) {
            key = Key::character(lead);
        } else if (lead < 0xA0) {
            // Leads 0x80 to 0x9F give extended keys 0 to 31: 0x85 becomes extended key 5.
            key = Key::extended(lead & 0x1F);
        } else {
            // The lead byte is already consumed; false ends this answer's keys.
            if (size_ - at_ < 2) return false;
            const std::uint32_t bits = (lead & 0x1Fu) << 16 | std::uint32_t{byte()} << 8 | byte();
            // Maps the bits onto 0x80 through 0x10FFFF; the next line moves the surrogate range up
            // by 0x800, so 0xD800 becomes 0xE000.
            char32_t code = 0x80 + bits % (0x110000 - 0x80);
            if (code >= 0xD800 && code <= 0xDFFF) code += 0x800;
            key = Key::character(code);
        }
        return true;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t at_ = 0;
};

// Encodes code points as UTF-8 for comparison with the editor's answer: U+00E9 gives 0xC3 0xA9.
std::string utf8(std::u32string_view codes) {
    std::string out;
    for (const char32_t code : codes) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | code >> 6);
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | code >> 12);
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | code >> 18);
            out += static_cast<char>(0x80 | (code >> 12 & 0x3F));
            out += static_cast<char>(0x80 | (code >> 6 & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Counts every byte that is not a continuation byte (10xxxxxx), so "é" in two bytes counts as one.
std::size_t codePoints(const std::string& text) {
    return static_cast<std::size_t>(
        std::count_if(text.begin(), text.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

// The answer rules, written out independently of the editor.
struct AnswerModel {
    std::u32string typed;  // as typed, quotes included

    bool quoted() const { return !typed.empty() && typed.front() == U'"'; }
    // Once closed, only Enter has any effect, even Backspace is ignored.
    bool closed() const { return quoted() && typed.find(U'"', 1) != std::u32string::npos; }

    void type(char32_t code) {
        if (typed.size() < longestAnswer) typed += code;
    }

    // Returns the step the editor must report for the same key.
    LineEditor::Step press(Key key) {
        using Step = LineEditor::Step;
        if (key.kind == Key::Kind::Extended) return Step::More;
        const char32_t code = key.code;
        if (code == keyCode::enter) return Step::Done;
        if (closed()) return Step::More;
        switch (code) {
            case keyCode::backspace:
                // Erasing the opening quote makes the answer unquoted again.
                if (!typed.empty()) typed.pop_back();
                return Step::More;
            case keyCode::bell: return Step::Pause;
            case 10:
            case 11:
            case 12:
            case 28:
            case 29:
            case 30:
            case 31: return Step::More;
            case keyCode::tab:
                // Types at least one space: at length 8 a tab pads to 16. At 254 it stops at 255,
                // and at 255 type adds nothing and the length test ends the loop.
                do type(U' ');
                while (typed.size() % tabStop != 0 && typed.size() < longestAnswer);
                return Step::More;
            case U',':
                // An unquoted comma is dropped without being typed.
                if (!quoted()) return Step::More;
                break;
            default: break;
        }
        type(code);
        return Step::More;
    }

    std::string answer() const {
        std::u32string_view value = typed;
        // Without a closing quote, find gives npos, so the substring runs to the end: "ab gives
        // ab, and "a,b" gives a,b. Unquoted, the whole text is kept, spaces included.
        if (quoted()) value = value.substr(1, typed.find(U'"', 1) - 1);
        return utf8(value);
    }
};

// One answer, followed in "virtual" rows that count from the screen's rows at
// its start and go on past the bottom as the screen scrolls.
class AnswerCheck {
public:
    // first_ is the answer's first cell counted row by row across the screen; a held cursor at
    // column 79 puts it at column 0 of the next row.
    explicit AnswerCheck(const TextScreen& screen)
        : screen_(screen),
          start_(screen.position()),
          startScrolls_(screen.scrolls()),
          first_(start_.row * screenColumns + start_.column + (start_.held ? 1 : 0)),
          highestRow_(start_.row) {
        // A snapshot of the screen, so the prompt text before the answer can be compared after
        // each key.
        for (int row = 0; row < screenRows; ++row) {
            for (int column = 0; column < screenColumns; ++column) {
                before_[row * screenColumns + column] = screen.at(row, column);
            }
        }
        // Everything from the start on is blank, so the answer alone fills it.
        FUZZ_CHECK(std::all_of(before_.begin() + first_, before_.end(),
                               [](const Cell& cell) { return cell == blank; }));
    }

    // Checks the rows the answer has reached so far; `whole` checks every row.
    void afterKey(const AnswerModel& model, bool whole) {
        const int length = static_cast<int>(model.typed.size());
        TextScreen::Position expected = start_;
        if (length > 0) {
            // The index of the last typed cell: with first_ at 75 and five characters, last is 79,
            // so the cursor is held at column 79 of row 0; a sixth character gives row 1, column
            // 1.
            const int last = first_ + length - 1;
            expected.row = last / screenColumns;
            expected.held = last % screenColumns == screenColumns - 1;
            expected.column = expected.held ? last % screenColumns : last % screenColumns + 1;
        }
        checkScreen(model, expected, whole);
    }

    void afterEnter(const AnswerModel& model) {
        const int length = static_cast<int>(model.typed.size());
        // After Enter the cursor must be at column 0 of the row after the answer's last character,
        // not held.
        const int lastRow = length > 0 ? (first_ + length - 1) / screenColumns : start_.row;
        checkScreen(model, TextScreen::Position{lastRow + 1, 0, false}, true);
    }

private:
    // `expected` is in virtual rows.
    void checkScreen(const AnswerModel& model, TextScreen::Position expected, bool whole) {
        // highestRow_ only grows, since Backspace does not scroll the screen back; reaching
        // virtual row lastPrintRow + 2 means exactly two scrolls since the start.
        highestRow_ = std::max(highestRow_, expected.row);
        const int shift = std::max(0, highestRow_ - lastPrintRow);
        FUZZ_CHECK(screen_.scrolls() - startScrolls_ == shift);

        const TextScreen::Position cursor = screen_.position();
        // A virtual row minus the scroll count gives the screen row.
        FUZZ_CHECK(cursor.row == expected.row - shift);
        FUZZ_CHECK(cursor.column == expected.column);
        FUZZ_CHECK(cursor.held == expected.held);

        const int length = static_cast<int>(model.typed.size());
        const int firstRow = whole ? 0 : start_.row - shift;
        const int lastRow = whole ? screenRows - 1 : highestRow_ - shift;
        for (int row = firstRow; row <= lastRow; ++row) {
            for (int column = 0; column < screenColumns; ++column) {
                const Cell& shown = screen_.at(row, column);
                if (row > lastPrintRow) {
                    FUZZ_CHECK(shown == blank);
                    continue;
                }
                // Back to the virtual cell, to decide whether the cell belongs to the prompt, the
                // answer or what follows.
                const int cell = (row + shift) * screenColumns + column;
                if (cell < first_) {
                    FUZZ_CHECK(shown == before_[cell]);
                } else if (cell < first_ + length) {
                    // Each typed code point is shown as its echo glyph in the blank cell's
                    // attribute.
                    FUZZ_CHECK(shown.ch == dravik::echoGlyph(model.typed[cell - first_]));
                    FUZZ_CHECK(shown.attr == blank.attr);
                } else {
                    // Cells past the answer must be blank, which catches characters left behind by
                    // Backspace.
                    FUZZ_CHECK(shown == blank);
                }
            }
        }
    }

    const TextScreen& screen_;
    const TextScreen::Position start_;
    const long startScrolls_;
    const int first_;  // the virtual cell of the answer's first character
    int highestRow_;
    std::array<Cell, dravik::screenCells> before_{};
};

// Brings the cursor to `start` by printing, as a prompt would.
void printUpTo(TextScreen& screen, TextScreen::Position start) {
    // A held start prints the whole row; the characters cycle through the 94 printable ASCII codes
    // from '!', so the prompt is not blank.
    const int count = start.row * screenColumns + (start.held ? screenColumns : start.column);
    for (int i = 0; i < count; ++i) screen.put(static_cast<char32_t>(U'!' + i % 94));
    // Printing exactly whole rows leaves the cursor held at the end of the previous row; endLine
    // moves it to column 0 of the start row.
    if (!start.held && start.column == 0 && start.row > 0) screen.endLine();
    const TextScreen::Position reached = screen.position();
    FUZZ_CHECK(reached.row == start.row && reached.column == start.column &&
               reached.held == start.held);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Input input(data, size);
    TextScreen::Position start;
    start.row = input.byte() % (lastPrintRow + 1);
    const std::uint8_t column = input.byte();
    // Column bytes 0xC0 and above, a quarter of the values, choose a cursor held at column 79.
    start.held = column >= 0xC0;
    start.column = start.held ? screenColumns - 1 : column % screenColumns;

    TextScreen screen;
    printUpTo(screen, start);

    // Each pass is one answer with a fresh editor and model, starting where the previous answer
    // left the cursor on the same screen.
    while (!input.empty()) {
        LineEditor editor(screen);
        AnswerModel model;
        AnswerCheck check(screen);
        Key key;
        bool done = false;
        while (!done && input.nextKey(key)) {
            const LineEditor::Step step = editor.press(key);
            // The editor's step must match the model's for every key, Pause for the bell included.
            FUZZ_CHECK(step == model.press(key));
            done = step == LineEditor::Step::Done;
            if (done) {
                check.afterEnter(model);
            } else {
                check.afterKey(model, false);
            }
        }
        // The input ran out before Enter, so the whole screen is checked once more.
        if (!done) check.afterKey(model, true);
        const std::string answer = editor.answer();
        FUZZ_CHECK(codePoints(answer) <= longestAnswer);
        FUZZ_CHECK(answer == model.answer());
    }
    return 0;
}
