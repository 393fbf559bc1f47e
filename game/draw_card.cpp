#include <cmath>
#include <cstddef>

#include "game/card_table.h"
#include "game/steps.h"

namespace dravik {

namespace {

void takeCard(GameState& state, std::size_t k) {
    state.cardUsed[k] = 1;
    for (int i = 0; i < lineCount; ++i) {
        state.cardSign[i] = cardTable[k].line[i].sign;
        state.cardAmount[i] = cardTable[k].line[i].amount;
    }
}

}  // namespace

// Every attempt reseeds from the clock; attempts within one tick still differ
// because the reseed keeps the low bits of the random state.
void drawCard(GameState& state, Console& console) {
    for (;;) {
        const double seconds = console.clockSeconds();
        console.reseedRandom(seconds);
        const float r = console.nextRandom();
        // The product stays in double: rounded to float, r just below m/33 would give m.
        state.draw = static_cast<float>(std::floor(static_cast<double>(r) * deckSize));
        const auto k = static_cast<std::size_t>(state.draw);
        if (state.cardUsed[k] == 0) {
            takeCard(state, k);
            return;
        }
    }
}

}  // namespace dravik
