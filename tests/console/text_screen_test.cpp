/*
 * Checks TextScreen's print rules and the console's change reporting. Each table case plays a list
 * of ops (text, item, line end, clear) onto a fresh screen, then compares every row and the cursor
 * with the expected ones. The cases cover 80-column wrapping, a cursor held at column 80,
 * printItem's fit rule, one cell per UTF-8 character, and scrolling at row 24 that leaves row 25
 * blank. The last two tests go through HostConsole to check takeScreenChanges and the screen
 * listener.
 */
#include "console/text_screen.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "console/host.h"
#include "tests/support/case_names.h"

namespace dravik {
namespace {

using test::operator<<;

struct Op {
    enum Kind { Text, Item, End, Clear } kind;
    std::string text;
};

// Builders for the op list; end and clear carry no text.
Op text(std::string t) { return {Op::Text, std::move(t)}; }
Op item(std::string t) { return {Op::Item, std::move(t)}; }
const Op end{Op::End, {}};
const Op clear{Op::Clear, {}};

std::string repeat(int count, char ch) { return std::string(static_cast<std::size_t>(count), ch); }

// Lines "<prefix>1" to "<prefix>count", each followed by a line end.
std::vector<Op> lines(int count, const std::string& prefix) {
    std::vector<Op> ops;
    for (int i = 1; i <= count; ++i) {
        ops.push_back(text(prefix + std::to_string(i)));
        ops.push_back(end);
    }
    return ops;
}

using Rows = std::vector<std::pair<int, std::string>>;  // 0-based row, its text

// Joins two vectors; it serves both the op lists and the expected rows.
template <class T>
std::vector<T> operator+(std::vector<T> left, const std::vector<T>& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// cursorRow and cursorColumn are 0-based, as the view reports them, while case names count from 1.
// So row 24 is index 23 and column 80 is 79.
struct ScreenCase {
    const char* name;
    std::vector<Op> ops;
    Rows rows;  // every other row blank
    int cursorRow;
    int cursorColumn;
};

void run(TextScreen& screen, const std::vector<Op>& ops) {
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::Text: screen.printText(op.text); break;
            case Op::Item: screen.printItem(op.text); break;
            case Op::End: screen.endLine(); break;
            case Op::Clear: screen.clear(); break;
        }
    }
}

// Builds the expected rows after a scroll, with line i on row i − first. For lines(30, "L"), every
// line end from L24's on scrolls once. That leaves L30 on index 22, the cursor on index 23 and
// index 24 blank, so first is 8 and rows 0 to 22 hold L8 to L30.
Rows scrolledLines(int first, int last, const std::string& prefix) {
    Rows rows;
    for (int i = first; i <= last; ++i) rows.emplace_back(i - first, prefix + std::to_string(i));
    return rows;
}

// A row filled to column 80 holds the cursor there, at index 79, instead of wrapping. The next
// non-empty text, item or line end then takes exactly one new row, while an empty print leaves the
// cursor held. printItem's fit rule counts the item's characters against the columns left: 74 + 6
// ends on column 80 and stays, but 75 + 6 would reach 81, so the item moves to a new row.
// printText has no such rule and simply wraps.
const std::vector<ScreenCase> screenCases = {
    {.name = "prints at the cursor",
     .ops = {text("abc"), text("de")},
     .rows = {{0, "abcde"}},
     .cursorRow = 0,
     .cursorColumn = 5},
    {.name = "wraps at column 80",
     .ops = {text(repeat(80, 'a') + "bcd")},
     .rows = {{0, repeat(80, 'a')}, {1, "bcd"}},
     .cursorRow = 1,
     .cursorColumn = 3},
    {.name = "holds the cursor at column 80",
     .ops = {text(repeat(80, 'a'))},
     .rows = {{0, repeat(80, 'a')}},
     .cursorRow = 0,
     .cursorColumn = 79},
    {.name = "held: the next text begins a new row",
     .ops = {text(repeat(80, 'a')), text("b")},
     .rows = {{0, repeat(80, 'a')}, {1, "b"}},
     .cursorRow = 1,
     .cursorColumn = 1},
    {.name = "held: a line end gives one new row only",
     .ops = {text(repeat(80, 'a')), end, text("b")},
     .rows = {{0, repeat(80, 'a')}, {1, "b"}},
     .cursorRow = 1,
     .cursorColumn = 1},
    {.name = "held: an empty print does nothing",
     .ops = {text(repeat(80, 'a')), text(""), end, text("b")},
     .rows = {{0, repeat(80, 'a')}, {1, "b"}},
     .cursorRow = 1,
     .cursorColumn = 1},
    {.name = "a line end goes to column 1 of the next row",
     .ops = {text("ab"), end, text("c")},
     .rows = {{0, "ab"}, {1, "c"}},
     .cursorRow = 1,
     .cursorColumn = 1},
    {.name = "two line ends leave a blank row",
     .ops = {text("a"), end, end, text("b")},
     .rows = {{0, "a"}, {2, "b"}},
     .cursorRow = 2,
     .cursorColumn = 1},
    {.name = "fit: an item that would end past column 80 begins a new row",
     .ops = {text(repeat(75, 'x')), item("123456")},
     .rows = {{0, repeat(75, 'x')}, {1, "123456"}},
     .cursorRow = 1,
     .cursorColumn = 6},
    {.name = "fit: an item that ends at column 80 stays, then holds",
     .ops = {text(repeat(74, 'x')), item("123456"), item("7")},
     .rows = {{0, repeat(74, 'x') + "123456"}, {1, "7"}},
     .cursorRow = 1,
     .cursorColumn = 1},
    {.name = "fit: at column 1 a long item just wraps",
     .ops = {item(repeat(90, 'y'))},
     .rows = {{0, repeat(80, 'y')}, {1, repeat(10, 'y')}},
     .cursorRow = 1,
     .cursorColumn = 10},
    {.name = "fit: counts characters, not bytes",
     .ops = {text(repeat(78, 'x')), item("\u00e9\u00e9")},
     .rows = {{0, repeat(78, 'x') + "\u00e9\u00e9"}},
     .cursorRow = 0,
     .cursorColumn = 79},
    {.name = "fit: a held line end begins the one new row",
     .ops = {text(repeat(80, 'x')), item("abc")},
     .rows = {{0, repeat(80, 'x')}, {1, "abc"}},
     .cursorRow = 1,
     .cursorColumn = 3},
    {.name = "fit: an empty item never begins a row",
     .ops = {text(repeat(79, 'x')), item("")},
     .rows = {{0, repeat(79, 'x')}},
     .cursorRow = 0,
     .cursorColumn = 79},
    {.name = "one cell per character; a malformed byte shows U+FFFD",
     .ops = {text("\u20ac\U0001F0A1\xff"
                  "a\xE2\x82")},
     .rows = {{0, "\u20ac\U0001F0A1\ufffda\ufffd\ufffd"}},
     .cursorRow = 0,
     .cursorColumn = 6},
    {.name = "printText has no fit rule",
     .ops = {text(repeat(75, 'x')), text("123456")},
     .rows = {{0, repeat(75, 'x') + "12345"}, {1, "6"}},
     .cursorRow = 1,
     .cursorColumn = 1},
    {.name = "a line end on row 24 scrolls rows 1 to 24; row 25 stays blank",
     .ops = lines(30, "L"),
     .rows = scrolledLines(8, 30, "L"),
     .cursorRow = 23,
     .cursorColumn = 0},
    {.name = "after a scroll the cursor stays on row 24",
     .ops = lines(24, "L") + std::vector<Op>{text("new")},
     .rows = scrolledLines(2, 24, "L") + Rows{{23, "new"}},
     .cursorRow = 23,
     .cursorColumn = 3},
    {.name = "wrapping on row 24 scrolls",
     .ops = lines(23, "L") + std::vector<Op>{text(repeat(80, 'z') + "w")},
     .rows = scrolledLines(2, 23, "L") + Rows{{22, repeat(80, 'z')}, {23, "w"}},
     .cursorRow = 23,
     .cursorColumn = 1},
    {.name = "clear blanks every row, homes the cursor and ends a held line",
     .ops = {text("abc"), end, text(repeat(80, 'x')), clear, text("d")},
     .rows = {{0, "d"}},
     .cursorRow = 0,
     .cursorColumn = 1},
};

class PrintRules : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(PrintRules, ScreenAndCursor) {
    const ScreenCase& c = GetParam();
    TextScreen screen;
    run(screen, c.ops);
    const ScreenView view = screen.view();
    // Rows the case does not list must be blank.
    std::vector<std::string> expected(screenRows);
    for (const auto& [row, rowText] : c.rows) expected[row] = rowText;
    for (int row = 0; row < screenRows; ++row)
        EXPECT_EQ(view.rowText(row), expected[row]) << "row " << row;
    EXPECT_EQ(view.cursorRow, c.cursorRow);
    EXPECT_EQ(view.cursorColumn, c.cursorColumn);
}

INSTANTIATE_TEST_SUITE_P(TextScreen, PrintRules, ::testing::ValuesIn(screenCases),
                         test::CaseName());

// Returns the indices of the set bits in ascending order.
std::vector<int> changedCells(const std::bitset<screenCells>& changed) {
    std::vector<int> cells;
    for (int i = 0; i < screenCells; ++i) {
        if (changed[i]) cells.push_back(i);
    }
    return cells;
}

// The first take marks every cell and returns true, and a take with nothing new returns false.
// Printing marks only the two cells written. A line end moves only the cursor yet still counts as
// a change. Clearing marks just the two cells that held text, not the whole screen.
TEST(ScreenChanges, FirstTakeReportsEveryCellThenOnlyWhatChanged) {
    HostConsole console{ConsoleParts{}};
    ScreenView view;
    std::bitset<screenCells> changed;
    ASSERT_TRUE(console.takeScreenChanges(view, changed));
    EXPECT_TRUE(changed.all());
    EXPECT_FALSE(console.takeScreenChanges(view, changed));

    console.printText("ab");
    ASSERT_TRUE(console.takeScreenChanges(view, changed));
    EXPECT_EQ(changedCells(changed), (std::vector<int>{0, 1}));
    EXPECT_EQ(view.rowText(0), "ab");
    EXPECT_EQ(view.cursorColumn, 2);

    console.endLine();
    ASSERT_TRUE(console.takeScreenChanges(view, changed)) << "a cursor move alone is a change";
    EXPECT_TRUE(changed.none());

    console.clearScreen();
    ASSERT_TRUE(console.takeScreenChanges(view, changed));
    EXPECT_EQ(changedCells(changed), (std::vector<int>{0, 1}));
    EXPECT_FALSE(console.takeScreenChanges(view, changed));
}

// The listener fires once per call that changes cells or the cursor. The empty print and the clear
// of a blank screen fire nothing; printItem fires once for its three cells, and endLine's cursor
// move fires once.
TEST(ScreenChanges, ListenerHearsEachCallThatChangesTheScreen) {
    HostConsole console{ConsoleParts{}};
    int calls = 0;
    console.setScreenListener([&] { ++calls; });
    console.printText("");
    console.clearScreen();
    EXPECT_EQ(calls, 0) << "nothing changed";
    console.printItem("abc");
    EXPECT_EQ(calls, 1);
    console.endLine();
    EXPECT_EQ(calls, 2);
}

}  // namespace
}  // namespace dravik
