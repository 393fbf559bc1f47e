// The draw: which card a random value names, redraws, and what a draw touches.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "game/card_table.h"
#include "game/steps.h"
#include "tests/game/game_test_support.h"
#include "tests/support/case_names.h"

namespace dravik {
namespace {

using namespace test;
using test::operator<<;

constexpr std::uint32_t stateMask = (1u << 24) - 1;

// Undoes one generator step by subtracting the increment modulo 2^24, then multiplying by the
// multiplier's inverse. An odd multiplier is its own inverse modulo 8, which is correct to 3 bits,
// and five Newton steps raise that to 96 bits, more than uint32 holds. An inverse modulo 2^32 is
// an inverse modulo 2^24 too.
std::uint32_t previousState(std::uint32_t state) {
    std::uint32_t inverse = 16598013;  // Newton's step doubles the correct low bits
    for (int i = 0; i < 5; ++i) inverse *= 2 - 16598013u * inverse;
    // Adding 2^24 first keeps the difference from going below zero before the mask.
    const std::uint64_t shifted = (state + (1u << 24) - 12820163u) & stateMask;
    return static_cast<std::uint32_t>((shifted * inverse) & stateMask);
}

// Steps the console's random source until one reseed can make the next value
// exactly `numerator` / 2^24, and returns the clock value for that reseed.
double clockValueGiving(HostConsole& console, std::uint32_t numerator) {
    // A reseed keeps the low byte, so the source is stepped until its low byte equals that of the
    // state just before numerator. The reseed then sets the upper 16 bits, and one step gives
    // numerator.
    const std::uint32_t reseeded = previousState(numerator);
    while ((console.randomState() & 0xFF) != (reseeded & 0xFF)) console.nextRandom();
    const std::uint32_t high = reseeded >> 8;
    // h ^ (h >> 16) gives `high` back in its low 16 bits.
    const std::uint64_t upper = 0x40000000u | (high ^ 0x4000u);
    return std::bit_cast<double>(upper << 32);
}

// draw holds the card's index as a float; each line's sign and amount come from that card's table
// row.
void expectCardTaken(const GameState& state, int card) {
    EXPECT_EQ(state.draw, static_cast<float>(card));
    for (int i = 0; i < lineCount; ++i) {
        EXPECT_EQ(state.cardSign[i], cardTable[card].line[i].sign) << "line " << i + 1;
        EXPECT_EQ(state.cardAmount[i], cardTable[card].line[i].amount) << "line " << i + 1;
    }
}

class DrawCard : public ::testing::Test {
protected:
    TestConsole t;
    HostConsole& console = t.console;
    GameState state;
};

struct ValueCase {
    std::string name;
    std::uint32_t numerator;  // r = numerator / 2^24
    int card;
    bool belowAThirtyThird;  // r just below (card + 1) / 33
};

// For m = 17 the numerator is floor(17 × 2^24 / 33) = 8642808, with remainder 8, so r is just
// below 17/33 and the card is 16. 33 divides none of these m × 2^24, so r always stays strictly
// below m/33.
std::vector<ValueCase> valueCases() {
    std::vector<ValueCase> cases = {{"r is 0", 0, 0, false},
                                    {"r is the largest value", stateMask, 32, false}};
    // The largest r below m/33, for odd m from 17: a float product would round up to m.
    for (int m = 17; m <= 31; m += 2) {
        cases.push_back({"r just below " + std::to_string(m) + " over 33",
                         static_cast<std::uint32_t>((static_cast<std::uint64_t>(m) << 24) / 33),
                         m - 1, true});
    }
    return cases;
}

class ARandomValue : public DrawCard, public ::testing::WithParamInterface<ValueCase> {};

// The guard shows the float product r × 33 reaches card + 1 in the just-below cases, yet drawCard
// must name card. It must also read the clock once and mark only that card used.
TEST_P(ARandomValue, TimesThirtyThreeInDoublePrecisionNamesTheCard) {
    const ValueCase& c = GetParam();
    const float r = static_cast<float>(c.numerator) / 16777216.0f;
    if (c.belowAThirtyThird) {
        ASSERT_EQ(std::floor(r * 33.0f), c.card + 1);
    }
    t.clock.push(clockValueGiving(console, c.numerator));
    const int callsBefore = t.clock.calls();

    drawCard(state, console);

    ASSERT_EQ(console.randomState(), c.numerator);
    EXPECT_EQ(t.clock.calls(), callsBefore + 1);
    expectCardTaken(state, c.card);
    for (int k = 0; k < deckSize; ++k) {
        EXPECT_EQ(state.cardUsed[k], k == c.card ? 1 : 0) << "card " << k;
    }
}

INSTANTIATE_TEST_SUITE_P(DrawCard, ARandomValue, ::testing::ValuesIn(valueCases()), CaseName());

// Only card 24 is left. The loop replays attempts from the scripted clock's first tick until 24 is
// named, and drawCard must then read the clock exactly that many times.
TEST_F(DrawCard, WithOneCardLeftRedrawsUntilItIsNamed) {
    state.cardUsed.fill(1);
    state.cardUsed[24] = 0;
    int attempts = 0;
    for (std::uint32_t s = console.randomState();;) {
        const double seconds = tickSeconds(ScriptedClock::firstTick + attempts++);
        const int named = attemptDraws(s, seconds);
        s = stateAfterAttempt(s, seconds);
        if (named == 24) break;
    }
    ASSERT_GT(attempts, 1);

    drawCard(state, console);

    EXPECT_EQ(t.clock.calls(), attempts);
    expectCardTaken(state, 24);  // line 2 a minus with amount 0
    for (int k = 0; k < deckSize; ++k) EXPECT_EQ(state.cardUsed[k], 1) << "card " << k;
}

// Thirty-three draws deal every card once, the last with one card left. usedCount starts at 7 and,
// like every field but the used flag, draw, signs and amounts, must stay unchanged.
TEST_F(DrawCard, AGameDealsEveryCardOnceOneMoreFlagPerDraw) {
    state.usedCount = 7;
    for (int drawn = 1; drawn <= deckSize; ++drawn) {
        const GameState before = state;
        drawCard(state, console);
        const int card = static_cast<int>(state.draw);
        ASSERT_EQ(before.cardUsed[card], 0) << "draw " << drawn;
        GameState expected = before;
        expected.cardUsed[card] = 1;
        expected.draw = state.draw;
        expected.cardSign = state.cardSign;
        expected.cardAmount = state.cardAmount;
        ASSERT_EQ(describe(state), describe(expected)) << "draw " << drawn;
        expectCardTaken(state, card);
    }
    EXPECT_EQ(state.cardUsed[6], 1);
    EXPECT_EQ(state.cardUsed[13], 1);
}

// Even-numbered cards are used, so a first reading that names 20 fails and a second that names 21
// succeeds. The clock's second call snapshots the state, which must differ from the start only in
// draw being 20.
TEST(DrawCardAttempt, AFailedAttemptChangesNothingButDraw) {
    TempFolder folder;
    GameState state;
    state.gameNumber = 2;
    state.score = 55;
    state.lineValue = {7, 33, 12};
    state.deathSkips = 1;
    state.nominalSkips = 4;
    state.usedCount = 5;
    for (int k = 0; k < deckSize; k += 2) state.cardUsed[k] = 1;
    state.draw = 8;
    state.cardSign = {plusSign, minusSign, plusSign};
    state.cardAmount = {3, 3, 3};
    const GameState before = state;

    std::vector<double> clockValues;
    std::size_t calls = 0;
    std::optional<GameState> atSecondAttempt;
    HostConsole console(ConsoleParts{[&] {
                                         if (calls == 1) atSecondAttempt = state;
                                         return clockValues.at(calls++);
                                     },
                                     {},
                                     folder.path()});
    const std::uint32_t start = console.randomState();
    const double first = clockValueDrawing(start, 20);
    // The second reading is worked out from the state the first attempt leaves, so it names 21.
    clockValues = {first, clockValueDrawing(stateAfterAttempt(start, first), 21)};

    drawCard(state, console);

    ASSERT_TRUE(atSecondAttempt.has_value());
    GameState expected = before;
    expected.draw = 20;
    EXPECT_EQ(describe(*atSecondAttempt), describe(expected));
    expected.draw = 21;
    expected.cardUsed[21] = 1;
    expected.cardSign = {plusSign, plusSign, plusSign};
    expected.cardAmount = {0, 0, 7};
    EXPECT_EQ(describe(state), describe(expected));
    EXPECT_EQ(calls, 2u);
}

}  // namespace
}  // namespace dravik
