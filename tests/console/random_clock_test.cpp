/*
 * Checks the console's random source and clock. The state starts at 0x50000 and steps by a 24-bit
 * congruential rule, and each value is that state over 2^24. Reseeding from a clock reading
 * replaces the upper 16 state bits and keeps the low eight. Clock readings come from the injected
 * function; the local clock gives a single on a tick.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "console/host.h"

namespace dravik {
namespace {

TEST(RandomSource, FirstValuesFollowTheGeneratorFrom0x50000) {
    HostConsole console{ConsoleParts{}};
    ASSERT_EQ(console.randomState(), 0x50000u);
    std::uint64_t state = 0x50000;
    for (int i = 0; i < 10; ++i) {
        // The 64-bit product cannot overflow, and % 2^24 keeps the state to 24 bits, so every
        // value lies in [0, 1).
        state = (state * 16598013 + 12820163) % (1u << 24);
        EXPECT_EQ(console.nextRandom(),
                  static_cast<float>(static_cast<double>(state) / 16777216.0))
            << i;
        EXPECT_EQ(console.randomState(), state);
    }
}

TEST(RandomSource, ReseedTakesTheUpperBitsAndKeepsTheLowEight) {
    HostConsole console{ConsoleParts{}};
    // 1.0 is 0x3FF00000'00000000: h = 0x3FF00000, h ^ (h >> 16) = 0x3FF03FF0.
    console.reseedRandom(1.0);
    // The low 16 bits of 0x3FF03FF0, which are 0x3FF0, fill state bits 8 to 23. The low byte is
    // kept from the starting state, and 0x50000's low byte is 0.
    EXPECT_EQ(console.randomState(), 0x3FF000u);
    console.nextRandom();
    const std::uint32_t low = console.randomState() & 0xFF;
    // If the kept low byte were 0, the last check could not tell keeping it from clearing it.
    ASSERT_NE(low, 0u);
    console.reseedRandom(1.0);
    EXPECT_EQ(console.randomState(), 0x3FF000u | low);
}

// The clock gives the same reading twice. The low byte, moved on by the first nextRandom, is what
// makes the second reseed differ.
TEST(RandomSource, TwoReseedsFromOneClockValueGiveDifferentValues) {
    HostConsole console{ConsoleParts{.clock = [] { return 43210.98828125; }}};
    console.reseedRandom(console.clockSeconds());
    const float first = console.nextRandom();
    console.reseedRandom(console.clockSeconds());
    EXPECT_NE(console.nextRandom(), first);
}

TEST(Clock, ConsoleAsksTheInjectedClock) {
    std::vector<double> readings = {1.5, 2.5};
    std::size_t next = 0;
    HostConsole console{ConsoleParts{.clock = [&] { return readings[next++]; }}};
    EXPECT_EQ(console.clockSeconds(), 1.5);
    EXPECT_EQ(console.clockSeconds(), 2.5);
}

TEST(Clock, LocalClockIsASingleOnATickOfTheDay) {
    const double seconds = localClockSeconds();
    EXPECT_GE(seconds, 0.0);
    EXPECT_LE(seconds, 86400.0);
    EXPECT_EQ(static_cast<double>(static_cast<float>(seconds)), seconds);
    // Within what a single's rounding can move it off a whole tick.
    const double ticks = seconds * 18.2;
    EXPECT_LT(std::fabs(ticks - std::round(ticks)), 0.1) << seconds;
}

}  // namespace
}  // namespace dravik
