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

// One case: the prompt is printed, the keys and then Enter are typed, and both the returned answer
// and every screen row are checked.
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

// With 80-column rows, two typed characters after this prompt fill its row exactly.
const std::string fullRow = repeat(78, 'p');  // a prompt ending at column 78

// Worked counts: Tab pads to the next multiple of 8, so after 3 characters it adds 5. The opening
// quote counts toward that position though it is not stored, so Tab after it adds 7. Of 260 typed
// a's, 255 are kept; Backspace leaves 254, b makes 255 and c is refused, so rows 0 to 2 hold 80
// each and row 3 holds 14 plus b. Tab after 250 characters stops at 255, adding 5 blanks that do
// not show in row 3's text, and b is refused.
const std::vector<AnswerCase> answerCases = {
    {.name = "echoes and returns the typed line",
     .prompt = "? ",
     .keys = keysOf(U"yes"),
     .answer = "yes",
     .rows = {{0, "? yes"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "Enter alone gives an empty answer",
     .prompt = "? ",
     .keys = {},
     .answer = "",
     .rows = {{0, "?"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "blanks are stored",
     .prompt = "? ",
     .keys = keysOf(U" a "),
     .answer = " a ",
     .rows = {{0, "?  a"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "UTF-8 in and out",
     .prompt = "? ",
     .keys = keysOf(U"\u00e9t\u00e9"),
     .answer = "\u00e9t\u00e9",
     .rows = {{0, "? \u00e9t\u00e9"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "Backspace deletes the last character",
     .prompt = "? ",
     .keys = keysOf(U"ab") + std::vector{backspaceKey} + keysOf(U"c"),
     .answer = "ac",
     .rows = {{0, "? ac"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "Backspace on an empty answer does nothing",
     .prompt = "? ",
     .keys = std::vector{backspaceKey} + keysOf(U"a"),
     .answer = "a",
     .rows = {{0, "? a"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "Backspace across a wrapped row",
     .prompt = fullRow,
     .keys = keysOf(U"abc") + std::vector{backspaceKey, backspaceKey},
     .answer = "a",
     .rows = {{0, fullRow + "a"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "Tab from 0 characters inserts 8 blanks",
     .prompt = "",
     .keys = std::vector{tabKey} + keysOf(U"x"),
     .answer = "        x",
     .rows = {{0, "        x"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "Tab from 3 characters inserts 5 blanks",
     .prompt = "",
     .keys = keysOf(U"abc") + std::vector{tabKey} + keysOf(U"x"),
     .answer = "abc     x",
     .rows = {{0, "abc     x"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "Tab counts the opening quote",
     .prompt = "",
     .keys = keysOf(U"\"") + std::vector{tabKey} + keysOf(U"x"),
     .answer = "       x",
     .rows = {{0, "\"       x"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "a comma outside quotes is refused",
     .prompt = "? ",
     .keys = keysOf(U"a,b"),
     .answer = "ab",
     .rows = {{0, "? ab"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "a quoted value keeps its comma, loses its quotes",
     .prompt = "? ",
     .keys = keysOf(U"\"a,b\""),
     .answer = "a,b",
     .rows = {{0, "? \"a,b\""}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "an unclosed quoted value",
     .prompt = "? ",
     .keys = keysOf(U"\"ab"),
     .answer = "ab",
     .rows = {{0, "? \"ab"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "a quote that is not first is an ordinary character",
     .prompt = "? ",
     .keys = keysOf(U"a\"b,"),
     .answer = "a\"b",
     .rows = {{0, "? a\"b"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "after the closing quote every key but Enter is refused",
     .prompt = "? ",
     .keys = keysOf(U"\"a\"b,\t") + std::vector{backspaceKey},
     .answer = "a",
     .rows = {{0, "? \"a\""}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "Backspace over the opening quote ends the quoted value",
     .prompt = "? ",
     .keys = keysOf(U"\"") + std::vector{backspaceKey} + keysOf(U"a,b"),
     .answer = "ab",
     .rows = {{0, "? ab"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "control codes 7, 10, 11, 12 and 28 to 31 are dropped",
     .prompt = "? ",
     .keys = keysOf(U"a\u0007\n\u000b\u000c\u001c\u001d\u001e\u001fb"),
     .answer = "ab",
     .rows = {{0, "? ab"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "Escape is stored and echoed as a glyph",
     .prompt = "? ",
     .keys = keysOf(U"a\u001bb"),
     .answer = "a\u001bb",
     .rows = {{0, "? a\u2190b"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "other control codes are stored and echoed as glyphs",
     .prompt = "? ",
     .keys = keysOf(U"\u0001\u001a"),
     .answer = "\u0001\u001a",
     .rows = {{0, "? \u263a\u2192"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "extended keys are ignored",
     .prompt = "? ",
     .keys = std::vector{Key::extended(72)} + keysOf(U"a") + std::vector{Key::extended(80)},
     .answer = "a",
     .rows = {{0, "? a"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "an answer ending at column 80 gets one new row, not two",
     .prompt = fullRow,
     .keys = keysOf(U"ab"),
     .answer = "ab",
     .rows = {{0, fullRow + "ab"}},
     .cursorRow = 1,
     .cursorColumn = 0},
    {.name = "an answer after a held prompt begins the next row",
     .prompt = repeat(80, 'p'),
     .keys = keysOf(U"ab"),
     .answer = "ab",
     .rows = {{0, repeat(80, 'p')}, {1, "ab"}},
     .cursorRow = 2,
     .cursorColumn = 0},
    {.name = "Backspace back to a held prompt",
     .prompt = repeat(80, 'p'),
     .keys = keysOf(U"a") + std::vector{backspaceKey} + keysOf(U"b"),
     .answer = "b",
     .rows = {{0, repeat(80, 'p')}, {1, "b"}},
     .cursorRow = 2,
     .cursorColumn = 0},
    {.name = "255 characters at most; Backspace and Enter still work",
     .prompt = "",
     .keys = keysOf(std::u32string(260, U'a')) + std::vector{backspaceKey} + keysOf(U"bc"),
     .answer = repeat(254, 'a') + "b",
     .rows = {{0, repeat(80, 'a')},
              {1, repeat(80, 'a')},
              {2, repeat(80, 'a')},
              {3, repeat(14, 'a') + "b"}},
     .cursorRow = 4,
     .cursorColumn = 0},
    {.name = "Tab stops at 255 characters",
     .prompt = "",
     .keys = keysOf(std::u32string(250, U'a')) + std::vector{tabKey} + keysOf(U"b"),
     .answer = repeat(250, 'a') + repeat(5, ' '),
     .rows =
         {{0, repeat(80, 'a')}, {1, repeat(80, 'a')}, {2, repeat(80, 'a')}, {3, repeat(10, 'a')}},
     .cursorRow = 4,
     .cursorColumn = 0},
};

// Each entry of answerCases runs as its own test.
class AnswerRules : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(AnswerRules, AnswerAndScreen) {
    const AnswerCase& c = GetParam();
    // A fresh console for each case, so the prompt starts at row 0, column 0.
    HostConsole console{ConsoleParts{}};
    console.printText(c.prompt);
    // The keys with Enter appended go to answerTo, whose result must be the case's answer.
    EXPECT_EQ(test::answerTo(console, c.keys + std::vector{enterKey}), c.answer);
    const ScreenView view = console.screen();
    // Rows that a case does not list are expected empty.
    std::vector<std::string> expected(screenRows);
    for (const auto& [row, text] : c.rows) expected[row] = text;
    // Every row is compared, so a stray echo anywhere on the screen fails the case.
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
    // Fills rows 0 to 22 and leaves the cursor on row 23, the last one.
    for (int i = 1; i <= 23; ++i) {
        console.printText("L");
        console.printText(std::to_string(i));
        console.endLine();
    }
    const std::string prompt(79, 'p');
    console.printText(prompt);  // on row 24, ending at column 79
    // Trace: a fills the prompt row's last column, and b starts a new row, which scrolls
    // everything up one. L1 goes and the prompt moves to row 22. c follows b, the two Backspaces
    // remove c and b from row 23, and Enter after the full row 22 leaves the cursor on row 23 with
    // no further scroll.
    const auto keys = keysOf(U"abc") + std::vector{backspaceKey, backspaceKey, enterKey};
    EXPECT_EQ(test::answerTo(console, keys), "a");
    const ScreenView view = console.screen();
    // L1 scrolled off, so row 0 now holds L2.
    EXPECT_EQ(view.rowText(0), "L2");
    EXPECT_EQ(view.rowText(21), "L23");
    EXPECT_EQ(view.rowText(22), prompt + "a");
    EXPECT_EQ(view.rowText(23), "");
    EXPECT_EQ(view.cursorRow, 23);
    EXPECT_EQ(view.cursorColumn, 0);
}

// The cursor is hidden before the read, shown while readAnswer waits for input, and hidden again
// once Enter ends it.
TEST(ReadAnswer, CursorShowsOnlyWhileAnAnswerIsRead) {
    HostConsole console{ConsoleParts{}};
    EXPECT_FALSE(console.screen().cursorVisible);
    ScreenView view;
    std::bitset<screenCells> changed;
    // Drains the changes made so far, so the next call reports only what the read itself changes.
    console.takeScreenChanges(view, changed);

    std::promise<std::string> answer;
    auto result = answer.get_future();
    // readAnswer runs on a game thread and blocks for keys; the promise carries its answer back.
    GameThread game(console, [&](Console& c) { answer.set_value(c.readAnswer()); });
    // Fails instead of hanging if the read never starts waiting.
    ASSERT_TRUE(console.waitUntilWaitingForInput(test::deadline));
    EXPECT_TRUE(console.screen().cursorVisible);
    // Showing the cursor counts as a change even though no cell changed, hence a true result with
    // an empty bitset.
    EXPECT_TRUE(console.takeScreenChanges(view, changed)) << "showing the cursor is a change";
    EXPECT_TRUE(changed.none());

    console.pressKey(enterKey);
    // Waits for readAnswer to return before checking that the cursor is hidden again.
    ASSERT_EQ(result.wait_for(test::deadline), std::future_status::ready);
    EXPECT_FALSE(console.screen().cursorVisible);
}

}  // namespace
}  // namespace dravik
