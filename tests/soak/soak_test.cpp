// Many turns of the real game on a test console, answered by a seeded policy
// that loses runs and passes the high-score screen again and again: the heap
// in use and the open files after the last turn are what they were after
// turn 1,000.
#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "game/game.h"
#include "game/game_state.h"
#include "tests/support/deadline.h"
#include "tests/support/heap_count.h"
#include "tests/support/temp_folder.h"

#ifndef DRAVIK_SOAK_TURNS
#define DRAVIK_SOAK_TURNS 100000
#endif

namespace dravik {
namespace {

using test::deadline;

constexpr long turns = DRAVIK_SOAK_TURNS;
constexpr long warmUpTurns = 1000;
constexpr long long heapSlack = 4096;

// Seconds since midnight, one tick further at every call.
double scriptedClock() {
    constexpr long ticksPerDay = 1572480;
    static long tick = 0;
    tick = (tick + 1) % ticksPerDay;
    return static_cast<float>(static_cast<double>(tick) / 18.2);
}

long openFiles() {
    long count = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd"))
        ++count;
    return count;
}

struct Sample {
    long long heap = 0;
    long files = 0;
};

Sample sample() {
    Sample taken;
    taken.heap = test::heapBytesInUse();
    taken.files = openFiles();
    return taken;
}

// The player: mostly "y" and "n", sometimes an answer that changes nothing or
// that only the editing rules turn into "y" or "n".
class Player {
public:
    void answer(HostConsole& console) {
        const int roll = dice_(random_);
        if (roll < 55) {
            type(console, U"y");
        } else if (roll < 90) {
            type(console, U"n");
        } else {
            static constexpr std::u32string_view others[] = {
                U"", U"Y", U"yes", U" y", U"\"n\"", U"y,", U"x\by", U"n\b", U"\"y\"n",
            };
            if (roll < 93) console.queueKey(Key::extended(72));
            type(console, others[roll % std::size(others)]);
        }
    }

    // A modifier alone, or a key that stays queued for the next answer.
    void pressAnyKey(HostConsole& console) {
        const int roll = dice_(random_);
        if (roll < 50) {
            console.keyDown();
        } else if (roll < 75) {
            console.pressKey(Key::character(roll % 2 == 0 ? U'y' : U'n'));
        } else if (roll < 90) {
            console.pressKey(Key::character(keyCode::enter));
        } else {
            console.pressKey(Key::extended(80));
        }
    }

private:
    static void type(HostConsole& console, std::u32string_view text) {
        for (const char32_t ch : text) console.queueKey(Key::character(ch));
        console.queueKey(Key::character(keyCode::enter));
    }

    std::mt19937 random_{20261215};
    std::uniform_int_distribution<int> dice_{0, 99};
};

TEST(Soak, HeapAndFilesStayFlatOverManyTurns) {
    const test::TempFolder folder("dravik-soak");
    std::vector<ErrorReport> boxes;
    HostConsole console(ConsoleParts{.clock = scriptedClock,
                                     .errorBox =
                                         [&boxes](const ErrorReport& report) {
                                             boxes.push_back(report);
                                             return true;
                                         },
                                     .programFolder = folder.path()});
    GameState state;
    GameThread game(console, [&state](Console& c) { runGame(state, c); });

    Player player;
    long prompts = 0;
    long losses = 0;
    long tables = 0;
    Sample warm;
    Sample last;
    for (;;) {
        ASSERT_TRUE(console.waitUntilWaitingForInput(deadline))
            << "no wait after " << prompts << " turns";
        const ScreenView screen = console.screen();
        if (!screen.cursorVisible) {
            const std::string above = screen.rowText(screen.cursorRow - 1);
            if (above == "press any key to continue") {
                ++losses;
            } else if (above == "press any key to play again") {
                ++tables;
            } else {
                FAIL() << "a key wait after \"" << above << "\"";
            }
            player.pressAnyKey(console);
            continue;
        }
        ++prompts;
        if (prompts == warmUpTurns + 1) warm = sample();
        if (prompts == turns + 1) {
            last = sample();
            break;
        }
        player.answer(console);
    }
    game.join();

    EXPECT_TRUE(boxes.empty()) << boxes.size() << " error boxes, the first "
                               << boxes.front().number;
    EXPECT_GT(losses, turns / 100);
    EXPECT_EQ(tables, losses);
    EXPECT_GT(warm.heap, 0) << "the count of live heap bytes is not hooked in";
    EXPECT_LE(last.heap - warm.heap, heapSlack)
        << "heap in use: " << warm.heap << " bytes after " << warmUpTurns << " turns, "
        << last.heap << " after " << turns;
    EXPECT_EQ(last.files, warm.files);
}

}  // namespace
}  // namespace dravik
