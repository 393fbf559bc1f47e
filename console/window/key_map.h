// What a key on the keyboard means: to the console's keyboard queue, to the
// error box, and as the program's Ctrl+Break. Pure functions of SDL's key
// description, so they are tested without a display.
#pragma once

#include <SDL.h>

#include <optional>

#include "console/screen_types.h"

namespace dravik {

// The key that a key press leaves in the console's queue, if any: Enter,
// Backspace, Tab and Escape (with or without Ctrl), arrows, function and
// editing keys as extended keys, and Ctrl with a letter or [ \ ] as its
// control code. Printable characters come as text input instead.
std::optional<Key> keyFor(const SDL_Keysym& keysym);

// Ctrl is held, and AltGr is not: AltGr types characters on many layouts.
bool ctrlHeld(Uint16 mods);

// X turns Ctrl+Pause into the Break keysym on the Pause key; SDL takes its
// scan code and key code from the key, so Break arrives as Pause with Ctrl.
bool isCtrlBreak(const SDL_Keysym& keysym);

// The error box's answer to a key: Enter or Y is Yes, Escape or N is No.
std::optional<bool> boxAnswerFor(const SDL_Keysym& keysym);

}  // namespace dravik
