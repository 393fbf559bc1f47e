#pragma once

#include <array>

#include "game/game_state.h"

namespace dravik {

// What one card does to one line: a minusSign lowers it, a plusSign raises it, by the amount.
struct LineChange {
    float sign = 0;
    float amount = 0;
};

struct Card {
    std::array<LineChange, lineCount> line{};
};

extern const std::array<Card, deckSize> cardTable;

}  // namespace dravik
