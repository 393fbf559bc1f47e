// The real program in its window: what it shows, how typing reaches the
// screen, the error box and both ways of ending.
#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/window/window_harness.h"

namespace dravik::windowtest {
namespace {

constexpr auto deadline = 10s;
const std::string prompt = "accept(y/n)? ";
constexpr int promptLength = 13;

std::string trimmed(std::string s) {
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

int characters(const std::string& utf8) {
    int n = 0;
    for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
    return n;
}

std::vector<Tap> operator+(std::vector<Tap> a, const std::vector<Tap>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A row showing the prompt and nothing after it, with the cursor right after
// it: its row, column and the text before the prompt.
std::optional<std::tuple<int, int, std::string>> waitingPrompt(const Screen& s) {
    for (int r = 0; r < screenRows; ++r) {
        const std::string line = s.row(r);
        const auto at = line.find(prompt);
        if (at == std::string::npos) continue;
        const std::string before = line.substr(0, at);
        const int column = characters(before);
        if (s.text(r) == trimmed(before + prompt) && s.cursor == std::pair{r, column + promptLength})
            return std::tuple{r, column, before};
    }
    return std::nullopt;
}

class WindowTest : public testing::Test {
protected:
    void launch(const char* binary, const std::string& display = defaultDisplay()) {
        ASSERT_TRUE(app.connect(display)) << "no X display with XTest at \"" << display << "\"";
        ASSERT_TRUE(app.start(binary));
        std::string problem;
        ASSERT_TRUE(app.waitForWindow(deadline, problem)) << problem;
    }

    // The row reads `before` the prompt, the prompt and `answer`, with the
    // cursor right after the answer.
    bool showsAnswer(const Screen& s, const std::string& answer) const {
        return s.text(row) == trimmed(before + prompt + answer) &&
               s.cursor == std::pair{row, column + promptLength + characters(answer)};
    }

    // Waits for an empty answer being read at the prompt, and notes where.
    void waitForPrompt() {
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
        EXPECT_TRUE(app.waitForScreen([&](const Screen& s) { return showsAnswer(s, answer); }, deadline, screen))
            << "expected \"" << answer << "\" after the prompt on row " << row << ":\n" << screen.dump();
    }

    std::optional<VirtualDisplay> ownDisplay;  // outlives the program and its connection
    WindowProgram app;
    Screen screen;
    int row = -1, column = -1;
    std::string before;
};

TEST_F(WindowTest, ShowsThePromptInTheEmbeddedFontWithTheCursorAfterIt) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY));
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    EXPECT_EQ(screen.dump().find("\uFFFD"), std::string::npos) << "cells that read as no glyph:\n" << screen.dump();
}

struct TypingCase {
    const char* name;
    std::vector<Tap> (*taps)(WindowProgram&);
    const char* echo;
};

void PrintTo(const TypingCase& c, std::ostream* os) { *os << c.name; }

class Typing : public WindowTest, public testing::WithParamInterface<TypingCase> {};

TEST_P(Typing, EchoesTheAnswerAsItIsEdited) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY));
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    app.tapAll(GetParam().taps(app));
    expectAnswer(GetParam().echo);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, Typing,
    testing::Values(
        TypingCase{"BackspaceAndTab", [](WindowProgram& a) { return a.tapsFor("ab\bc\td"); }, "ac      d"},
        TypingCase{"ShiftedCharacters", [](WindowProgram& a) { return a.tapsFor("Y(n)?"); }, "Y(n)?"},
        TypingCase{"ControlCharactersShowTheirSymbols",
                   [](WindowProgram&) {
                       return std::vector<Tap>{{XK_Escape}, {XK_a, {XK_Control_L}}, {XK_z, {XK_Control_R}}};
                   },
                   "\u2190\u263A\u2192"},
        TypingCase{"ArrowAndFunctionKeysTypeNothing",
                   [](WindowProgram& a) {
                       return a.tapsFor("x") + std::vector<Tap>{{XK_Left}, {XK_F1}, {XK_Home}, {XK_Delete}} +
                              a.tapsFor("y");
                   },
                   "xy"},
        TypingCase{"ModifierKeysTypeNothing",
                   [](WindowProgram& a) {
                       return std::vector<Tap>{{XK_Shift_L}, {XK_Control_L}, {XK_Alt_L}, {XK_Caps_Lock},
                                               {XK_Caps_Lock}} +
                              a.tapsFor("q");
                   },
                   "q"}),
    [](const testing::TestParamInfo<TypingCase>& info) { return info.param.name; });

TEST_F(WindowTest, EnterEndsTheAnswerAndTheNextPromptFollows) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY));
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    app.type("ac");
    expectAnswer("ac");
    app.type("\r");
    const bool next = app.waitForScreen([](const Screen& s) { return waitingPrompt(s).has_value(); }, deadline, screen);
    EXPECT_TRUE(next) << "no new empty prompt after Enter:\n" << screen.dump();
}

struct EndingCase {
    const char* name;
    void (*end)(WindowProgram&);
};

void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

class Ending : public WindowTest, public testing::WithParamInterface<EndingCase> {};

TEST_P(Ending, EndsAtOnceWithExitCodeZeroWhileAnAnswerIsRead) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY));
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    app.type("ab");
    expectAnswer("ab");
    GetParam().end(app);
    EXPECT_EQ(app.waitForExit(deadline), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, Ending,
    testing::Values(EndingCase{"ClosingTheWindow", [](WindowProgram& a) { a.closeWindow(); }},
                    EndingCase{"CtrlBreak", [](WindowProgram& a) { a.tap({XK_Pause, {XK_Control_L}}); }}),
    [](const testing::TestParamInfo<EndingCase>& info) { return info.param.name; });

// The probe reads file 1 without opening it before each prompt, so the error
// box ("Bad file name or number") comes up first.
class ErrorBoxTest : public WindowTest {
protected:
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
    app.tapOn(box, {XK_Return});
    app.focusWindow();
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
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
    app.tapOn(box, {XK_Escape});
    EXPECT_EQ(app.waitForExit(deadline), 0);
}

// An X server without the core fonts that SDL's message box draws with: the
// window draws the box over the text screen instead and takes Y and N.
TEST_F(ErrorBoxTest, WithoutCoreFontsTheBoxIsDrawnOnTheScreen) {
    ownDisplay.emplace(std::vector<std::string>{"-fp", "built-ins"});
    ASSERT_FALSE(ownDisplay->name().empty()) << "Xvfb did not start";
    ASSERT_NO_FATAL_FAILURE(launch(ERROR_BOX_PROBE_BINARY, ownDisplay->name()));
    auto boxShown = [](const Screen& s) {
        return s.find("Unhandled Error #52").first >= 0 && s.find("Line: 20").first >= 0 &&
               s.find("Bad file name or number").first >= 0 && s.find("Continue?").first >= 0;
    };
    ASSERT_TRUE(app.waitForScreen(boxShown, deadline, screen)) << "no box on the screen:\n" << screen.dump();
    app.type("y");
    ASSERT_NO_FATAL_FAILURE(waitForPrompt());
    EXPECT_FALSE(boxShown(screen)) << screen.dump();
    app.type("\r");
    ASSERT_TRUE(app.waitForScreen(boxShown, deadline, screen)) << "no box after the next answer:\n" << screen.dump();
    app.type("n");
    EXPECT_EQ(app.waitForExit(deadline), 0);
}

}  // namespace
}  // namespace dravik::windowtest
