// The rules of an answer, typed into readAnswer as the window would type them.
#include <gtest/gtest.h>

#include <bitset>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "console/host.h"
#include "tests/console/console_test_support.h"
#include "tests/support/case_names.h"

namespace dravik {
namespace {

using test::backspaceKey;
using test::enterKey;
using test::keysOf;
using test::tabKey;
using test::operator+;
using test::operator<<;

using Rows = std::vector<std::pair<int, std::string>>;  // 0-based row, its text

struct AnswerCase {
    const char* name;
    std::string prompt;     // printed before the answer
    std::vector<Key> keys;  // Enter is added
    std::string answer;
    Rows rows;  // every other row blank
    int cursorRow;
    int cursorColumn;
};

std::string repeat(std::size_t count, char ch) { return std::string(count, ch); }

const std::string fullRow = repeat(78, 'p');  // a prompt ending at column 78

const std::vector<AnswerCase> answerCases = {
    {"echoes and returns the typed line", "? ", keysOf(U"yes"), "yes", {{0, "? yes"}}, 1, 0},
    {"Enter alone gives an empty answer", "? ", {}, "", {{0, "?"}}, 1, 0},
    {"blanks are stored", "? ", keysOf(U" a "), " a ", {{0, "?  a"}}, 1, 0},
    {"UTF-8 in and out",
     "? ",
     keysOf(U"\u00e9t\u00e9"),
     "\u00e9t\u00e9",
     {{0, "? \u00e9t\u00e9"}},
     1,
     0},
    {"Backspace deletes the last character",
     "? ",
     keysOf(U"ab") + std::vector{backspaceKey} + keysOf(U"c"),
     "ac",
     {{0, "? ac"}},
     1,
     0},
    {"Backspace on an empty answer does nothing",
     "? ",
     std::vector{backspaceKey} + keysOf(U"a"),
     "a",
     {{0, "? a"}},
     1,
     0},
    {"Backspace across a wrapped row",
     fullRow,
     keysOf(U"abc") + std::vector{backspaceKey, backspaceKey},
     "a",
     {{0, fullRow + "a"}},
     1,
     0},
    {"Tab from 0 characters inserts 8 blanks",
     "",
     std::vector{tabKey} + keysOf(U"x"),
     "        x",
     {{0, "        x"}},
     1,
     0},
    {"Tab from 3 characters inserts 5 blanks",
     "",
     keysOf(U"abc") + std::vector{tabKey} + keysOf(U"x"),
     "abc     x",
     {{0, "abc     x"}},
     1,
     0},
    {"Tab counts the opening quote",
     "",
     keysOf(U"\"") + std::vector{tabKey} + keysOf(U"x"),
     "       x",
     {{0, "\"       x"}},
     1,
     0},
    {"a comma outside quotes is refused", "? ", keysOf(U"a,b"), "ab", {{0, "? ab"}}, 1, 0},
    {"a quoted value keeps its comma, loses its quotes",
     "? ",
     keysOf(U"\"a,b\""),
     "a,b",
     {{0, "? \"a,b\""}},
     1,
     0},
    {"an unclosed quoted value", "? ", keysOf(U"\"ab"), "ab", {{0, "? \"ab"}}, 1, 0},
    {"a quote that is not first is an ordinary character",
     "? ",
     keysOf(U"a\"b,"),
     "a\"b",
     {{0, "? a\"b"}},
     1,
     0},
    {"after the closing quote every key but Enter is refused",
     "? ",
     keysOf(U"\"a\"b,\t") + std::vector{backspaceKey},
     "a",
     {{0, "? \"a\""}},
     1,
     0},
    {"Backspace over the opening quote ends the quoted value",
     "? ",
     keysOf(U"\"") + std::vector{backspaceKey} + keysOf(U"a,b"),
     "ab",
     {{0, "? ab"}},
     1,
     0},
    {"control codes 7, 10, 11, 12 and 28 to 31 are dropped",
     "? ",
     keysOf(U"a\u0007\n\u000b\u000c\u001c\u001d\u001e\u001fb"),
     "ab",
     {{0, "? ab"}},
     1,
     0},
    {"Escape is stored and echoed as a glyph",
     "? ",
     keysOf(U"a\u001bb"),
     "a\u001bb",
     {{0, "? a\u2190b"}},
     1,
     0},
    {"other control codes are stored and echoed as glyphs",
     "? ",
     keysOf(U"\u0001\u001a"),
     "\u0001\u001a",
     {{0, "? \u263a\u2192"}},
     1,
     0},
    {"extended keys are ignored",
     "? ",
     std::vector{Key::extended(72)} + keysOf(U"a") + std::vector{Key::extended(80)},
     "a",
     {{0, "? a"}},
     1,
     0},
    {"an answer ending at column 80 gets one new row, not two",
     fullRow,
     keysOf(U"ab"),
     "ab",
     {{0, fullRow + "ab"}},
     1,
     0},
    {"an answer after a held prompt begins the next row",
     repeat(80, 'p'),
     keysOf(U"ab"),
     "ab",
     {{0, repeat(80, 'p')}, {1, "ab"}},
     2,
     0},
    {"Backspace back to a held prompt",
     repeat(80, 'p'),
     keysOf(U"a") + std::vector{backspaceKey} + keysOf(U"b"),
     "b",
     {{0, repeat(80, 'p')}, {1, "b"}},
     2,
     0},
    {"255 characters at most; Backspace and Enter still work",
     "",
     keysOf(std::u32string(260, U'a')) + std::vector{backspaceKey} + keysOf(U"bc"),
     repeat(254, 'a') + "b",
     {{0, repeat(80, 'a')},
      {1, repeat(80, 'a')},
      {2, repeat(80, 'a')},
      {3, repeat(14, 'a') + "b"}},
     4,
     0},
    {"Tab stops at 255 characters",
     "",
     keysOf(std::u32string(250, U'a')) + std::vector{tabKey} + keysOf(U"b"),
     repeat(250, 'a') + repeat(5, ' '),
     {{0, repeat(80, 'a')}, {1, repeat(80, 'a')}, {2, repeat(80, 'a')}, {3, repeat(10, 'a')}},
     4,
     0},
};

class AnswerRules : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerRules, AnswerAndScreen) {
    const AnswerCase& c = GetParam();
    HostConsole console{ConsoleParts{}};
    console.printText(c.prompt);
    EXPECT_EQ(test::answerTo(console, c.keys + std::vector{enterKey}), c.answer);
    const ScreenView view = console.screen();
    std::vector<std::string> expected(screenRows);
    for (const auto& [row, text] : c.rows) expected[row] = text;
    for (int row = 0; row < screenRows; ++row)
        EXPECT_EQ(view.rowText(row), expected[row]) << "row " << row;
    EXPECT_EQ(view.cursorRow, c.cursorRow);
    EXPECT_EQ(view.cursorColumn, c.cursorColumn);
}

INSTANTIATE_TEST_SUITE_P(ReadAnswer, AnswerRules, ::testing::ValuesIn(answerCases),
                         test::CaseName());

// The answer's start moves up when typing scrolls the screen; Backspace must
// redraw it from where it now stands.
TEST(ReadAnswer, BackspaceAfterTypingScrolledTheScreen) {
    HostConsole console{ConsoleParts{}};
    for (int i = 1; i <= 23; ++i) {
        console.printText("L");
        console.printText(std::to_string(i));
        console.endLine();
    }
    const std::string prompt(79, 'p');
    console.printText(prompt);  // on row 24, ending at column 79
    const auto keys = keysOf(U"abc") + std::vector{backspaceKey, backspaceKey, enterKey};
    EXPECT_EQ(test::answerTo(console, keys), "a");
    const ScreenView view = console.screen();
    EXPECT_EQ(view.rowText(0), "L2");
    EXPECT_EQ(view.rowText(21), "L23");
    EXPECT_EQ(view.rowText(22), prompt + "a");
    EXPECT_EQ(view.rowText(23), "");
    EXPECT_EQ(view.cursorRow, 23);
    EXPECT_EQ(view.cursorColumn, 0);
}

TEST(ReadAnswer, CursorShowsOnlyWhileAnAnswerIsRead) {
    HostConsole console{ConsoleParts{}};
    EXPECT_FALSE(console.screen().cursorVisible);
    ScreenView view;
    std::bitset<screenCells> changed;
    console.takeScreenChanges(view, changed);

    std::promise<std::string> answer;
    auto result = answer.get_future();
    GameThread game(console, [&](Console& c) { answer.set_value(c.readAnswer()); });
    ASSERT_TRUE(console.waitUntilWaitingForInput(test::deadline));
    EXPECT_TRUE(console.screen().cursorVisible);
    EXPECT_TRUE(console.takeScreenChanges(view, changed)) << "showing the cursor is a change";
    EXPECT_TRUE(changed.none());

    console.pressKey(enterKey);
    ASSERT_EQ(result.wait_for(test::deadline), std::future_status::ready);
    EXPECT_FALSE(console.screen().cursorVisible);
}

}  // namespace
}  // namespace dravik
