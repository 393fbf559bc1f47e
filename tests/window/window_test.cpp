// The real program in its window: what it shows, how typing reaches the
// screen, the error box and both ways of ending.
#include <X11/keysym.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "console/utf8.h"
#include "console/window/font.h"
#include "tests/support/case_names.h"
#include "tests/support/deadline.h"
#include "tests/support/text.h"
#include "tests/window/window_test_fixture.h"

namespace dravik::windowtest {
namespace {

using test::deadline;
using test::trimmed;
using test::operator<<;

// The prompt the program writes before each answer, 13 characters long as promptLength says.
const std::string prompt = "accept(y/n)? ";
constexpr int promptLength = 13;

// Counts code points by skipping UTF-8 continuation bytes, those of the form 10xxxxxx: "aé" is
// three bytes and gives 2.
int characters(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

// Joins two tap lists in order, so a case can mix typed text with keys that type nothing.
std::vector<Tap> operator+(std::vector<Tap> a, const std::vector<Tap>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A row showing the prompt and nothing after it, with the cursor right after
// it: its row, column and the text before the prompt.
std::optional<std::tuple<int, int, std::string>> waitingPrompt(const Screen& s) {
    // Rows are scanned from the top; the first row whose prompt has nothing after it and the
    // cursor right after it is taken.
    for (int r = 0; r < screenRows; ++r) {
        const std::string line = s.row(r);
        const auto at = line.find(prompt);
        if (at == std::string::npos) continue;
        const std::string before = line.substr(0, at);
        // The column is counted in characters, not bytes, since the cursor is given in cells.
        const int column = characters(before);
        // The trimmed text rules out an answer already typed after the prompt; the cursor ties the
        // prompt to the input being read, so a prompt left on an older row does not count.
        if (s.text(r) == trimmed(before + prompt) &&
            s.cursor == std::pair{r, column + promptLength})
            return std::tuple{r, column, before};
    }
    return std::nullopt;
}

class WindowTest : public WindowProgramTest {
protected:
    // The row reads `before` the prompt, the prompt and `answer`, with the
    // cursor right after the answer.
    bool showsAnswer(const Screen& s, const std::string& answer) const {
        // With the prompt at column 0 and answer "ab" the row reads "accept(y/n)? ab" and the
        // cursor is at column 13 + 2 = 15.
        return s.text(row) == trimmed(before + prompt + answer) &&
               s.cursor == std::pair{row, column + promptLength + characters(answer)};
    }

    // Waits for an empty answer being read at the prompt, and notes where.
    void waitForPrompt() {
        // Each screen that matches stores the prompt's row, column and leading text, which
        // showsAnswer then uses; the assertion lets callers stop through ASSERT_NO_FATAL_FAILURE.
        const bool shown = app.waitForScreen(
            [this](const Screen& s) {
                const auto at = waitingPrompt(s);
                if (at) std::tie(row, column, before) = *at;
                return at.has_value();
            },
            deadline, screen);
        ASSERT_TRUE(shown) << "no prompt waiting for an answer:\n" << screen.dump();
    }

    void expectAnswer(const std::string& answer) {
        EXPECT_TRUE(app.waitForScreen([&](const Screen& s) { return showsAnswer(s, answer); },
                                      deadline, screen))
            << "expected \"" << answer << "\" after the prompt on row " << row << ":\n"
            << screen.dump();
    }

    // The screen read last by any wait, dumped in failure messages.
    Screen screen;
    // -1 until waitForPrompt has found the prompt.
    int row = -1, column = -1;
    std::string before;
};

TEST_F(WindowTest, ShowsThePromptInTheEmbeddedFontWithTheCursorAfterIt) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY));
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    // A cell that matches no glyph of the font reads as U+FFFD, so any such cell means the screen
    // was not drawn in the embedded font.
    EXPECT_EQ(screen.dump().find("\uFFFD"), std::string::npos) << "cells that read as no glyph:\n"
                                                               << screen.dump();
}

struct TypingCase {
    const char* name;
    // A function of the program rather than a list, so that taps can be built with its tapsFor.
    std::vector<Tap> (*taps)(WindowProgram&);
    const char* echo;
};

class Typing : public WindowTest, public testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, EchoesTheAnswerAsItIsEdited) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY));
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    app.tapAll(GetParam().taps(app));
    expectAnswer(GetParam().echo);
}

// In the first case \b removes the b, and the tab pads the answer "ac" to eight characters, six
// blanks before the d.
INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    testing::Values(
        TypingCase{"BackspaceAndTab", [](WindowProgram& a) { return a.tapsFor("ab\bc\td"); },
                   "ac      d"},
        TypingCase{"ShiftedCharacters", [](WindowProgram& a) { return a.tapsFor("Y(n)?"); },
                   "Y(n)?"},
        TypingCase{"ControlCharactersShowTheirSymbols",
                   [](WindowProgram&) {
                       // Escape alone, Ctrl+A and Ctrl+Z each echo as one visible symbol, the
                       // three the expected string holds.
                       return std::vector<Tap>{
                           {XK_Escape}, {XK_a, {XK_Control_L}}, {XK_z, {XK_Control_R}}};
                   },
                   "\u2190\u263A\u2192"},
        TypingCase{"ArrowAndFunctionKeysTypeNothing",
                   [](WindowProgram& a) {
                       // Left, F1, Home and Delete between two letters must leave only the letters
                       // in the answer.
                       return a.tapsFor("x") +
                              std::vector<Tap>{{XK_Left}, {XK_F1}, {XK_Home}, {XK_Delete}} +
                              a.tapsFor("y");
                   },
                   "xy"},
        TypingCase{"ModifierKeysTypeNothing",
                   [](WindowProgram& a) {
                       // Caps Lock is tapped twice so that it ends off and the q echoes in lower
                       // case.
                       return std::vector<Tap>{{XK_Shift_L},
                                               {XK_Control_L},
                                               {XK_Alt_L},
                                               {XK_Caps_Lock},
                                               {XK_Caps_Lock}} +
                              a.tapsFor("q");
                   },
                   "q"}),
    test::CaseName());

// Dead keys and the Compose key, on a layout that has them, through the
// locale's compose table; the keys around them are typed as they come.
struct ComposeCase {
    const char* name;
    std::vector<Tap> taps;
    const char* echo;
};

class Composing : public WindowTest, public testing::WithParamInterface<ComposeCase> {};

TEST_P(Composing, TypesWhatTheSequenceMakes) {
    // LC_ALL fixes the locale whose compose table the sequences go through.
    Launch how;
    how.environment = {{"LC_ALL", "C.UTF-8"}};
    // prepare runs before the program starts, so both keys are already on the keyboard when it
    // begins reading keys.
    how.prepare = [this](const std::filesystem::path&) {
        ASSERT_TRUE(app.addKey(XK_dead_acute));
        ASSERT_TRUE(app.addKey(XK_Multi_key));
    };
    ASSERT_NO_FATAL_FAILURE(launchOnOwnDisplay(DRAVIK2_BINARY, {}, how));
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    app.tapAll(GetParam().taps);
    expectAnswer(GetParam().echo);
}

// Compose, a and e make æ; the b after it is removed by Backspace before the c is typed.
INSTANTIATE_TEST_SUITE_P(
    Keys, Composing,
    testing::Values(
        ComposeCase{"DeadKeyAndLetter", {{XK_a}, {XK_dead_acute}, {XK_e}, {XK_b}}, "a\u00E9b"},
        ComposeCase{"ComposeKeyAndTwoLetters",
                    {{XK_Multi_key}, {XK_a}, {XK_e}, {XK_b}, {XK_BackSpace}, {XK_c}},
                    "\u00E6c"},
        // A key that matches no sequence after the dead key ends it and types nothing.
        ComposeCase{
            "DeadKeyAndAKeyThatMatchesNoSequence", {{XK_dead_acute}, {XK_x}, {XK_q}}, "q"}),
    test::CaseName());

// A display without shared memory, as a remote one is: the pixels of the
// screen go to the server in the requests themselves.
TEST_F(WindowTest, ShowsTheScreenAndItsEchoOnADisplayWithoutSharedMemory) {
    // The program's own Xvfb is started with the MIT-SHM extension disabled.
    ASSERT_NO_FATAL_FAILURE(launchOnOwnDisplay(DRAVIK2_BINARY, {"-extension", "MIT-SHM"}));
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    app.type("ab");
    expectAnswer("ab");
}

TEST_F(WindowTest, EnterEndsTheAnswerAndTheNextPromptFollows) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY));
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    app.type("ac");
    expectAnswer("ac");
    app.type("\r");
    // Any new prompt waiting with an empty answer counts, wherever waitingPrompt finds it.
    const bool next = app.waitForScreen(
        [](const Screen& s) { return waitingPrompt(s).has_value(); }, deadline, screen);
    EXPECT_TRUE(next) << "no new empty prompt after Enter:\n" << screen.dump();
}

struct EndingCase {
    const char* name;
    void (*end)(WindowProgram&);
};

class Ending : public WindowTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(Ending, EndsAtOnceWithExitCodeZeroWhileAnAnswerIsRead) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY));
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    // An answer is half typed, so each way of ending meets the program while it reads an answer.
    app.type("ab");
    expectAnswer("ab");
    GetParam().end(app);
    // The exit code must be 0 for every way of ending.
    EXPECT_EQ(app.waitForExit(deadline), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Ending,
    testing::Values(EndingCase{"ClosingTheWindow", [](WindowProgram& a) { a.closeWindow(); }},
                    EndingCase{"CtrlBreak", [](WindowProgram& a) { a.tap(ctrlBreak); }},
                    EndingCase{"SIGTERM", [](WindowProgram& a) { a.sendSignal(SIGTERM); }},
                    EndingCase{"SIGINT", [](WindowProgram& a) { a.sendSignal(SIGINT); }},
                    EndingCase{"SIGHUP", [](WindowProgram& a) { a.sendSignal(SIGHUP); }},
                    // Ctrl+G rings the bell: the answer pauses a quarter of a second.
                    EndingCase{"SIGTERMInTheBellsPause",
                               [](WindowProgram& a) {
                                   // The signal follows the tap at once, so it may arrive during
                                   // the bell's pause.
                                   a.tap({XK_g, {XK_Control_L}});
                                   a.sendSignal(SIGTERM);
                               }}),
    test::CaseName());

// The probe reads file 1 without opening it before each prompt, so the error
// box ("Bad file name or number") comes up first.
class ErrorBoxTest : public WindowTest {
protected:
    // Waits for any title with the prefix and then checks the full one; gives 0 when no box came,
    // which each caller asserts against.
    XWindow waitForBox() {
        const auto box = app.waitForTitle("Unhandled Error #", deadline);
        EXPECT_TRUE(box) << "no error box";
        if (box) {
            EXPECT_EQ(app.title(*box), "Unhandled Error #52");
        }
        return box.value_or(0);
    }
};

TEST_F(ErrorBoxTest, YesGoesOnWithTheNextStep) {
    ASSERT_NO_FATAL_FAILURE(launch(ERROR_BOX_PROBE_BINARY));
    const XWindow box = waitForBox();
    ASSERT_NE(box, 0u);
    // The key goes to the box itself; the keyboard is then given back to the main window, as no
    // window manager does it.
    app.tapOn(box, {XK_Return});
    app.focusWindow();
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    // Ending this answer makes the probe read file 1 again before its next prompt, so a second box
    // must come.
    app.type("y\r");
    const XWindow again = waitForBox();
    ASSERT_NE(again, 0u);
    app.tapOn(again, {XK_Return});
    app.focusWindow();
    app.closeWindow();
    EXPECT_EQ(app.waitForExit(deadline), 0);
}

TEST_F(ErrorBoxTest, NoEndsTheProgramWithExitCodeZero) {
    ASSERT_NO_FATAL_FAILURE(launch(ERROR_BOX_PROBE_BINARY));
    const XWindow box = waitForBox();
    ASSERT_NE(box, 0u);
    // Escape answers No.
    app.tapOn(box, {XK_Escape});
    EXPECT_EQ(app.waitForExit(deadline), 0);
}

// The box is a window of the program's own, drawn with the text screen's font,
// so it needs nothing of the X server's: here one without its core fonts.
TEST_F(ErrorBoxTest, IsADialogOfTheMainWindowDrawnInTheProgramsFont) {
    // The font path is set to the server's built-ins alone.
    ASSERT_NO_FATAL_FAILURE(launchOnOwnDisplay(ERROR_BOX_PROBE_BINARY, {"-fp", "built-ins"}));
    const XWindow box = waitForBox();
    ASSERT_NE(box, 0u);
    // The box must be transient for the main window, that is, a dialog of it.
    EXPECT_EQ(app.transientFor(box), app.mainWindow());
    const std::vector<std::string> wanted = {"Line: 20", "Bad file name or number", "Continue?",
                                             "[ Yes ]   [ No ]"};
    std::vector<std::string> lines;
    CellRows cells;
    const bool drawn = app.waitForCells(
        box,
        [&](const CellRows& rows) {
            // Each non-blank row is kept with its leading blanks cut, so centred lines compare by
            // their text alone; the wait retries until all four read as wanted.
            lines.clear();
            for (const auto& row : rows)
                if (const std::string text = rowText(row); !text.empty())
                    lines.push_back(text.substr(text.find_first_not_of(' ')));
            return lines == wanted;
        },
        deadline, cells);
    EXPECT_TRUE(drawn) << "the box reads:\n" << testing::PrintToString(lines);

    // Lowercase y answers Yes at the first box and n answers No at the second.
    app.tapOn(box, {XK_y});
    app.focusWindow();
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    app.type("\r");
    const XWindow again = waitForBox();
    ASSERT_NE(again, 0u);
    app.tapOn(again, {XK_n});
    EXPECT_EQ(app.waitForExit(deadline), 0);
}

// Clicks the box's button labelled `label`.
void clickButton(WindowProgram& app, XWindow box, std::string_view label) {
    // The label is decoded to code points so that it can be found in the rows of cells.
    const std::u32string button = utf8::decode(label);
    int row = -1, column = -1;
    CellRows cells;
    const bool shown = app.waitForCells(
        box,
        [&](const CellRows& rows) {
            for (std::size_t r = 0; r < rows.size(); ++r) {
                const auto at = rows[r].find(button);
                if (at == std::u32string::npos) continue;
                row = static_cast<int>(r);
                column = static_cast<int>(at);
                return true;
            }
            return false;
        },
        deadline, cells);
    ASSERT_TRUE(shown) << "no button \"" << label << "\" in the box";
    // Clicks the middle of the label's first cell: column c gives x = c·glyphWidth + glyphWidth/2,
    // and the row gives y the same way.
    app.clickAt(box, column * glyphWidth + glyphWidth / 2, row * glyphHeight + glyphHeight / 2);
}

struct BoxAnswerCase {
    const char* name;
    void (*answer)(WindowProgram&, XWindow box);
    bool yes;
};

class AnsweringTheBox : public ErrorBoxTest, public testing::WithParamInterface<BoxAnswerCase> {};

TEST_P(AnsweringTheBox, YesGoesOnAndNoEndsTheProgram) {
    ASSERT_NO_FATAL_FAILURE(launch(ERROR_BOX_PROBE_BINARY));
    const XWindow box = waitForBox();
    ASSERT_NE(box, 0u);
    GetParam().answer(app, box);
    // Yes must bring the prompt back in the main window; No must end the program with exit code 0.
    if (GetParam().yes) {
        app.focusWindow();
        ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    } else {
        EXPECT_EQ(app.waitForExit(deadline), 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, AnsweringTheBox,
    testing::Values(
        BoxAnswerCase{"Y", [](WindowProgram& a, XWindow b) { a.tapOn(b, {XK_y}); }, true},
        BoxAnswerCase{"KeypadEnter",
                      [](WindowProgram& a, XWindow b) { a.tapOn(b, {XK_KP_Enter}); }, true},
        BoxAnswerCase{"N", [](WindowProgram& a, XWindow b) { a.tapOn(b, {XK_n}); }, false},
        BoxAnswerCase{"ClickOnYes",
                      [](WindowProgram& a, XWindow b) { clickButton(a, b, "[ Yes ]"); }, true},
        BoxAnswerCase{"ClickOnNo",
                      [](WindowProgram& a, XWindow b) { clickButton(a, b, "[ No ]"); }, false},
        BoxAnswerCase{"ClosingTheBox", [](WindowProgram& a, XWindow b) { a.closeWindow(b); },
                      false}),
    test::CaseName());

struct BoxEndingCase {
    const char* name;
    void (*end)(WindowProgram&, XWindow box);
};

class EndingWhileTheBoxIsShown : public ErrorBoxTest,
                                 public testing::WithParamInterface<BoxEndingCase> {};

// The box runs in the program's own loop: the program still ends at once,
// and leaves no process of it behind.
TEST_P(EndingWhileTheBoxIsShown, EndsAtOnceWithExitCodeZeroAndLeavesNoProcess) {
    ASSERT_NO_FATAL_FAILURE(launch(ERROR_BOX_PROBE_BINARY));
    const XWindow box = waitForBox();
    ASSERT_NE(box, 0u);
    // Exactly one process in the program's group while the box is up means the box is not a
    // process of its own.
    EXPECT_EQ(app.processGroup().size(), 1u) << "the box runs in a process of its own";
    GetParam().end(app, box);
    EXPECT_EQ(app.waitForExit(deadline), 0);
    // The group must be empty once the program has ended.
    EXPECT_TRUE(app.processGroup().empty()) << "a process of the program outlived it";
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndingWhileTheBoxIsShown,
    testing::Values(
        BoxEndingCase{"ClosingTheMainWindow", [](WindowProgram& a, XWindow) { a.closeWindow(); }},
        BoxEndingCase{"CtrlBreakInTheMainWindow",
                      [](WindowProgram& a, XWindow) {
                          // Ctrl+Break is meant for the main window, so it gets the keyboard back
                          // from the box first.
                          a.focusWindow();
                          a.tap(ctrlBreak);
                      }},
        BoxEndingCase{"CtrlBreakInTheBox",
                      [](WindowProgram& a, XWindow b) { a.tapOn(b, ctrlBreak); }},
        BoxEndingCase{"SIGTERM", [](WindowProgram& a, XWindow) { a.sendSignal(SIGTERM); }},
        BoxEndingCase{"SIGINT", [](WindowProgram& a, XWindow) { a.sendSignal(SIGINT); }},
        BoxEndingCase{"SIGHUP", [](WindowProgram& a, XWindow) { a.sendSignal(SIGHUP); }}),
    test::CaseName());

struct ResizeCase {
    const char* name;
    int width, height;
};

class ResizedWindow : public WindowTest, public testing::WithParamInterface<ResizeCase> {};

// The window is not resizable, but a window manager or another program may
// resize it anyway: it draws what fits, and the whole screen once it is back.
TEST_P(ResizedWindow, KeepsPlayingAndShowsTheWholeScreenAtItsOwnSizeAgain) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY));
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    app.type("ab");
    expectAnswer("ab");
    const Screen before = screen;

    const auto [width, height] = std::pair{GetParam().width, GetParam().height};
    ASSERT_TRUE(app.resizeWindow(width, height, deadline));
    app.type("cd");
    // Only at 640×400 or more does the window show the whole screen, so the echo is checked during
    // the resize only then; smaller sizes still get "cd", checked after the size is back.
    if (width >= 640 && height >= 400) {
        expectAnswer("abcd");
        // Read where the window is on the display, as an X server gives only what it shows.
        EXPECT_EQ(app.blackAt(windowWidth + 8, windowHeight + 8), true)
            << "beyond the screen the window is black";
    }
    // Back at its own size the window must show the whole answer "abcd".
    ASSERT_TRUE(app.resizeWindow(640, 400, deadline));
    expectAnswer("abcd");
    // Every row but the prompt's must read as before the resize, since only the answer changed.
    for (int r = 0; r < screenRows; ++r) {
        if (r == row) continue;
        EXPECT_EQ(screen.text(r), before.text(r)) << "row " << r;
    }
    // A zero timeout only asks whether the program has already ended.
    EXPECT_FALSE(app.waitForExit(0s)) << "the program ended";
}

// 639×399 is one pixel short in each direction, so it takes the path where the echo is read only
// after the resize.
INSTANTIATE_TEST_SUITE_P(Sizes, ResizedWindow,
                         testing::Values(ResizeCase{"Smaller", 320, 200},
                                         ResizeCase{"OnePixelSmaller", 639, 399},
                                         ResizeCase{"Larger", 800, 600}),
                         test::CaseName());

struct NoDisplayCase {
    const char* name;
    std::optional<std::string> display;
};

class WithoutADisplay : public testing::TestWithParam<NoDisplayCase> {};

// SDL would fall back to a driver that shows nothing, and the game would wait
// for keys that nobody can type.
TEST_P(WithoutADisplay, ExitsWithOneAndSaysWhyOnOneLine) {
    // DISPLAY is set to the case's value or removed, and WAYLAND_DISPLAY and SDL_VIDEODRIVER are
    // removed, so no other way to a display is left.
    const Ended ended = runToEnd(DRAVIK2_BINARY,
                                 {{"DISPLAY", GetParam().display},
                                  {"WAYLAND_DISPLAY", std::nullopt},
                                  {"SDL_VIDEODRIVER", std::nullopt}},
                                 deadline);
    EXPECT_EQ(ended.exitCode, 1);
    EXPECT_TRUE(ended.errorOutput.starts_with("dravik2: cannot open the window: "))
        << ended.errorOutput;
    // Exactly one newline: the message is one line that ends with it.
    EXPECT_EQ(std::count(ended.errorOutput.begin(), ended.errorOutput.end(), '\n'), 1)
        << ended.errorOutput;
}

INSTANTIATE_TEST_SUITE_P(Displays, WithoutADisplay,
                         testing::Values(NoDisplayCase{"DisplayUnset", std::nullopt},
                                         NoDisplayCase{"NoServerAtTheDisplay", unusedDisplay()}),
                         test::CaseName());

// A driver the user names is taken as it is; the loop that waits in SDL still
// takes the stop signals.
TEST(ChosenVideoDriver, IsUsedAndASignalStillEndsTheProgram) {
    // The offscreen driver shows nothing and no key can be typed, so the SIGTERM given to runToEnd
    // is what must end the program, with exit code 0.
    const Ended ended =
        runToEnd(DRAVIK2_BINARY, {{"SDL_VIDEODRIVER", "offscreen"}}, deadline, SIGTERM);
    EXPECT_EQ(ended.exitCode, 0) << ended.errorOutput;
}

}  // namespace
}  // namespace dravik::windowtest
