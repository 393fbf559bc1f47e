#include "game/card_table.h"

namespace dravik {

namespace {

// Sign minusSign, 0, which accept subtracts.
constexpr LineChange minus(float amount) { return {minusSign, amount}; }
// Sign plusSign, 1, which accept adds.
constexpr LineChange plus(float amount) { return {plusSign, amount}; }

}  // namespace

// A minus 0 keeps its sign: the status screen shows it.
const std::array<Card, deckSize> cardTable{{
    {{minus(6), plus(4), minus(7)}},    // 0
    {{plus(5), plus(3), minus(5)}},     // 1
    {{minus(5), minus(3), plus(5)}},    // 2
    {{plus(2), minus(3), plus(3)}},     // 3
    {{minus(4), plus(5), plus(8)}},     // 4
    {{minus(2), plus(1), minus(2)}},    // 5
    {{plus(7), plus(1), plus(3)}},      // 6
    {{minus(9), plus(2), plus(1)}},     // 7
    {{minus(3), plus(4), plus(5)}},     // 8
    {{minus(2), minus(6), minus(5)}},   // 9
    {{plus(3), plus(1), minus(3)}},     // 10
    {{plus(5), plus(2), plus(5)}},      // 11
    {{plus(7), minus(3), plus(1)}},     // 12
    {{plus(7), plus(1), plus(3)}},      // 13
    {{plus(2), plus(1), plus(0)}},      // 14
    {{plus(5), plus(0), minus(5)}},     // 15
    {{plus(3), minus(9), minus(9)}},    // 16
    {{plus(6), minus(4), plus(4)}},     // 17
    {{plus(6), minus(4), minus(4)}},    // 18
    {{minus(3), minus(8), minus(6)}},   // 19
    {{plus(7), plus(0), plus(0)}},      // 20
    {{plus(0), plus(0), plus(7)}},      // 21
    {{plus(9), plus(1), plus(1)}},      // 22
    {{plus(1), plus(1), plus(9)}},      // 23
    {{minus(3), minus(0), minus(3)}},   // 24
    {{plus(1), plus(1), plus(4)}},      // 25
    {{plus(1), plus(1), minus(4)}},     // 26
    {{plus(10), minus(0), minus(1)}},   // 27
    {{minus(2), minus(4), minus(15)}},  // 28
    {{plus(2), plus(4), minus(15)}},    // 29
    {{plus(15), minus(0), minus(0)}},   // 30
    {{minus(0), plus(15), minus(0)}},   // 31
    {{minus(0), minus(0), plus(15)}},   // 32
}};

}  // namespace dravik
