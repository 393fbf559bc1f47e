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

template <class T>
std::vector<T> operator+(std::vector<T> left, const std::vector<T>& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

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

Rows scrolledLines(int first, int last, const std::string& prefix) {
    Rows rows;
    for (int i = first; i <= last; ++i) rows.emplace_back(i - first, prefix + std::to_string(i));
    return rows;
}

const std::vector<ScreenCase> screenCases = {
    {"prints at the cursor", {text("abc"), text("de")}, {{0, "abcde"}}, 0, 5},
    {"wraps at column 80",
     {text(repeat(80, 'a') + "bcd")},
     {{0, repeat(80, 'a')}, {1, "bcd"}},
     1,
     3},
    {"holds the cursor at column 80", {text(repeat(80, 'a'))}, {{0, repeat(80, 'a')}}, 0, 79},
    {"held: the next text begins a new row",
     {text(repeat(80, 'a')), text("b")},
     {{0, repeat(80, 'a')}, {1, "b"}},
     1,
     1},
    {"held: a line end gives one new row only",
     {text(repeat(80, 'a')), end, text("b")},
     {{0, repeat(80, 'a')}, {1, "b"}},
     1,
     1},
    {"held: an empty print does nothing",
     {text(repeat(80, 'a')), text(""), end, text("b")},
     {{0, repeat(80, 'a')}, {1, "b"}},
     1,
     1},
    {"a line end goes to column 1 of the next row",
     {text("ab"), end, text("c")},
     {{0, "ab"}, {1, "c"}},
     1,
     1},
    {"two line ends leave a blank row",
     {text("a"), end, end, text("b")},
     {{0, "a"}, {2, "b"}},
     2,
     1},
    {"fit: an item that would end past column 80 begins a new row",
     {text(repeat(75, 'x')), item("123456")},
     {{0, repeat(75, 'x')}, {1, "123456"}},
     1,
     6},
    {"fit: an item that ends at column 80 stays, then holds",
     {text(repeat(74, 'x')), item("123456"), item("7")},
     {{0, repeat(74, 'x') + "123456"}, {1, "7"}},
     1,
     1},
    {"fit: at column 1 a long item just wraps",
     {item(repeat(90, 'y'))},
     {{0, repeat(80, 'y')}, {1, repeat(10, 'y')}},
     1,
     10},
    {"fit: counts characters, not bytes",
     {text(repeat(78, 'x')), item("\u00e9\u00e9")},
     {{0, repeat(78, 'x') + "\u00e9\u00e9"}},
     0,
     79},
    {"fit: a held line end begins the one new row",
     {text(repeat(80, 'x')), item("abc")},
     {{0, repeat(80, 'x')}, {1, "abc"}},
     1,
     3},
    {"fit: an empty item never begins a row",
     {text(repeat(79, 'x')), item("")},
     {{0, repeat(79, 'x')}},
     0,
     79},
    {"one cell per character; a malformed byte shows U+FFFD",
     {text("\u20ac\U0001F0A1\xff"
           "a\xE2\x82")},
     {{0, "\u20ac\U0001F0A1\ufffda\ufffd\ufffd"}},
     0,
     6},
    {"printText has no fit rule",
     {text(repeat(75, 'x')), text("123456")},
     {{0, repeat(75, 'x') + "12345"}, {1, "6"}},
     1,
     1},
    {"a line end on row 24 scrolls rows 1 to 24; row 25 stays blank", lines(30, "L"),
     scrolledLines(8, 30, "L"), 23, 0},
    {"after a scroll the cursor stays on row 24", lines(24, "L") + std::vector<Op>{text("new")},
     scrolledLines(2, 24, "L") + Rows{{23, "new"}}, 23, 3},
    {"wrapping on row 24 scrolls", lines(23, "L") + std::vector<Op>{text(repeat(80, 'z') + "w")},
     scrolledLines(2, 23, "L") + Rows{{22, repeat(80, 'z')}, {23, "w"}}, 23, 1},
    {"clear blanks every row, homes the cursor and ends a held line",
     {text("abc"), end, text(repeat(80, 'x')), clear, text("d")},
     {{0, "d"}},
     0,
     1},
};

class PrintRules : public ::testing::TestWithParam<ScreenCase> {};

TEST_P(PrintRules, ScreenAndCursor) {
    const ScreenCase& c = GetParam();
    TextScreen screen;
    run(screen, c.ops);
    const ScreenView view = screen.view();
    std::vector<std::string> expected(screenRows);
    for (const auto& [row, rowText] : c.rows) expected[row] = rowText;
    for (int row = 0; row < screenRows; ++row)
        EXPECT_EQ(view.rowText(row), expected[row]) << "row " << row;
    EXPECT_EQ(view.cursorRow, c.cursorRow);
    EXPECT_EQ(view.cursorColumn, c.cursorColumn);
}

INSTANTIATE_TEST_SUITE_P(TextScreen, PrintRules, ::testing::ValuesIn(screenCases),
                         test::CaseName());

std::vector<int> changedCells(const std::bitset<screenCells>& changed) {
    std::vector<int> cells;
    for (int i = 0; i < screenCells; ++i) {
        if (changed[i]) cells.push_back(i);
    }
    return cells;
}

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
