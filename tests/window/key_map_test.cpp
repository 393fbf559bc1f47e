// What each key means to the console's queue, to the error box and as the
// program's Ctrl+Break: a table of SDL key descriptions, no display needed.
#include "console/window/key_map.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "tests/support/case_names.h"

namespace dravik {
namespace {

using test::operator<<;

// Builds an SDL key description as a key event carries it: scancode, key code and modifier state,
// with no modifier unless one is given.
SDL_Keysym keysym(SDL_Scancode scancode, SDL_Keycode sym, Uint16 mods = KMOD_NONE) {
    return SDL_Keysym{scancode, sym, mods, 0};
}

// One row of the key table; an empty key means the key must leave nothing in the console's queue.
struct KeyCase {
    const char* name;
    SDL_Keysym keysym;
    std::optional<Key> key;  // what it leaves in the queue, if anything
};

class QueuedKey : public testing::TestWithParam<KeyCase> {};

// Presence is asserted first, so a key that should be dropped fails here and no empty optional is
// read; when both are empty the case passes, otherwise kind and code are compared one by one.
TEST_P(QueuedKey, IsTheOneTheKeyMeans) {
    const auto key = keyFor(GetParam().keysym);
    ASSERT_EQ(key.has_value(), GetParam().key.has_value());
    if (!key) return;
    EXPECT_EQ(key->kind, GetParam().key->kind);
    EXPECT_EQ(key->code, GetParam().key->code);
}

const std::vector<KeyCase> keyCases = {
    {"Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN), Key::character(keyCode::enter)},
    {"KeypadEnter", keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), Key::character(keyCode::enter)},
    {"CtrlEnter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN, KMOD_LCTRL),
     Key::character(keyCode::enter)},
    {"Backspace", keysym(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE),
     Key::character(keyCode::backspace)},
    {"CtrlBackspace", keysym(SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE, KMOD_RCTRL),
     Key::character(keyCode::backspace)},
    {"Tab", keysym(SDL_SCANCODE_TAB, SDLK_TAB), Key::character(keyCode::tab)},
    {"Escape", keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), Key::character(keyCode::escape)},
    {"Up", keysym(SDL_SCANCODE_UP, SDLK_UP), Key::extended(72)},
    {"Delete", keysym(SDL_SCANCODE_DELETE, SDLK_DELETE), Key::extended(83)},
    {"F1", keysym(SDL_SCANCODE_F1, SDLK_F1), Key::extended(59)},
    {"F10", keysym(SDL_SCANCODE_F10, SDLK_F10), Key::extended(68)},
    {"F12", keysym(SDL_SCANCODE_F12, SDLK_F12), Key::extended(134)},
    {"CtrlA", keysym(SDL_SCANCODE_A, SDLK_a, KMOD_LCTRL), Key::character(1)},
    {"CtrlZ", keysym(SDL_SCANCODE_Z, SDLK_z, KMOD_RCTRL), Key::character(26)},
    {"CtrlLeftBracket", keysym(SDL_SCANCODE_LEFTBRACKET, SDLK_LEFTBRACKET, KMOD_LCTRL),
     Key::character(keyCode::escape)},
    {"CtrlBackslash", keysym(SDL_SCANCODE_BACKSLASH, SDLK_BACKSLASH, KMOD_LCTRL),
     Key::character(28)},
    {"CtrlRightBracket", keysym(SDL_SCANCODE_RIGHTBRACKET, SDLK_RIGHTBRACKET, KMOD_LCTRL),
     Key::character(29)},
    // Printable characters come as text input; AltGr types them on many layouts.
    {"LetterAlone", keysym(SDL_SCANCODE_A, SDLK_a), std::nullopt},
    {"AltGrWithCtrl", keysym(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_RALT), std::nullopt},
    {"ModeSwitchWithCtrl", keysym(SDL_SCANCODE_Q, SDLK_q, KMOD_LCTRL | KMOD_MODE), std::nullopt},
    {"ShiftAlone", keysym(SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, KMOD_LSHIFT), std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Keys, QueuedKey, testing::ValuesIn(keyCases), test::CaseName());

// Pause counts as the break with the left or the right Ctrl, but not alone, and Ctrl with another
// key such as C is not the break.
TEST(CtrlBreak, IsPauseWithCtrlOnly) {
    EXPECT_TRUE(isCtrlBreak(keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_LCTRL)));
    EXPECT_TRUE(isCtrlBreak(keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE, KMOD_RCTRL)));
    EXPECT_FALSE(isCtrlBreak(keysym(SDL_SCANCODE_PAUSE, SDLK_PAUSE)));
    EXPECT_FALSE(isCtrlBreak(keysym(SDL_SCANCODE_C, SDLK_c, KMOD_LCTRL)));
}

// One row of the box table: true for a key that answers Yes, false for No, empty for a key that
// answers nothing.
struct BoxKeyCase {
    const char* name;
    SDL_Keysym keysym;
    std::optional<bool> yes;
};

class BoxKey : public testing::TestWithParam<BoxKeyCase> {};

// The whole optional is compared, so a key that answers nothing is told apart from one that
// answers No.
TEST_P(BoxKey, AnswersTheBoxOrNot) { EXPECT_EQ(boxAnswerFor(GetParam().keysym), GetParam().yes); }

// Both Enter keys and Y answer Yes; Escape and N answer No; other letters and Space give no
// answer.
const std::vector<BoxKeyCase> boxKeyCases = {
    {"Enter", keysym(SDL_SCANCODE_RETURN, SDLK_RETURN), true},
    {"KeypadEnter", keysym(SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER), true},
    {"Y", keysym(SDL_SCANCODE_Y, SDLK_y), true},
    {"Escape", keysym(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE), false},
    {"N", keysym(SDL_SCANCODE_N, SDLK_n), false},
    {"OtherLetter", keysym(SDL_SCANCODE_X, SDLK_x), std::nullopt},
    {"Space", keysym(SDL_SCANCODE_SPACE, SDLK_SPACE), std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Keys, BoxKey, testing::ValuesIn(boxKeyCases), test::CaseName());

}  // namespace
}  // namespace dravik
