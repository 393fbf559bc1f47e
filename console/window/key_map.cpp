/*
 * Maps SDL key presses to the console's keys and to the error box's answers, and recognises
 * Ctrl+Break; each function reads only the keysym or its modifiers.
 */
#include "console/window/key_map.h"

namespace dravik {
namespace {

// The PC's scan codes, as an extended key carries them.
std::optional<char32_t> extendedCode(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_UP: return 72;
        case SDL_SCANCODE_DOWN: return 80;
        case SDL_SCANCODE_LEFT: return 75;
        case SDL_SCANCODE_RIGHT: return 77;
        case SDL_SCANCODE_HOME: return 71;
        case SDL_SCANCODE_END: return 79;
        case SDL_SCANCODE_PAGEUP: return 73;
        case SDL_SCANCODE_PAGEDOWN: return 81;
        case SDL_SCANCODE_INSERT: return 82;
        case SDL_SCANCODE_DELETE: return 83;
        case SDL_SCANCODE_F11: return 133;
        case SDL_SCANCODE_F12: return 134;
        default: break;
    }
    // F1 to F10 are consecutive scancodes and give 59 to 68; F11 and F12 are listed above because
    // 133 and 134 do not follow on.
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10)
        return 59 + (scancode - SDL_SCANCODE_F1);
    return std::nullopt;
}

}  // namespace

std::optional<Key> keyFor(const SDL_Keysym& keysym) {
    // Checked by scancode before Ctrl is looked at, so these keys give the same code with or
    // without Ctrl.
    switch (keysym.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        case SDL_SCANCODE_KP_ENTER: return Key::character(keyCode::enter);
        case SDL_SCANCODE_BACKSPACE: return Key::character(keyCode::backspace);
        case SDL_SCANCODE_TAB: return Key::character(keyCode::tab);
        case SDL_SCANCODE_ESCAPE: return Key::character(keyCode::escape);
        default: break;
    }
    // Extended keys come before the Ctrl cases, so Ctrl with an arrow gives the plain arrow.
    if (auto code = extendedCode(keysym.scancode)) return Key::extended(*code);
    if (ctrlHeld(keysym.mod)) {
        // Ctrl with a letter gives its place in the alphabet: Ctrl+A is 1, Ctrl+Z is 26.
        // keysym.sym follows the keyboard layout, so the letter the layout puts on the key is the
        // one that counts.
        if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z)
            return Key::character(keysym.sym - SDLK_a + 1);
        if (keysym.sym == SDLK_LEFTBRACKET) return Key::character(keyCode::escape);
        if (keysym.sym == SDLK_BACKSLASH) return Key::character(28);
        if (keysym.sym == SDLK_RIGHTBRACKET) return Key::character(29);
    }
    return std::nullopt;
}

// KMOD_CTRL covers either Ctrl key; with Mode or right Alt also held, the press counts as having
// no Ctrl.
bool ctrlHeld(Uint16 mods) { return (mods & KMOD_CTRL) && !(mods & (KMOD_MODE | KMOD_RALT)); }

bool isCtrlBreak(const SDL_Keysym& keysym) {
    // Either the scancode or the key code being Pause is enough, with either Ctrl key.
    return (keysym.mod & KMOD_CTRL) &&
           (keysym.scancode == SDL_SCANCODE_PAUSE || keysym.sym == SDLK_PAUSE);
}

std::optional<bool> boxAnswerFor(const SDL_Keysym& keysym) {
    // Goes by key code with no modifier test, so Shift+Y or Ctrl+N answer too.
    switch (keysym.sym) {
        case SDLK_y:
        case SDLK_RETURN:
        case SDLK_KP_ENTER: return true;
        case SDLK_n:
        case SDLK_ESCAPE: return false;
        default: return std::nullopt;
    }
}

}  // namespace dravik
