// The figures of the game itself on a console without a window.
#include <atomic>
#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "bench/figures.h"
#include "console/host.h"
#include "game/game.h"
#include "game/game_state.h"
#include "game/steps.h"
#include "tests/support/temp_folder.h"

namespace dravik::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The round figure for 33 times the 33rd harmonic number (133.9), the mean
// number of attempts of a game if attempts were independent.
constexpr double expectedAttempts = 135;
constexpr double attemptTolerance = 0.03;

// A console on the local clock that counts its readings: one per draw
// attempt. `skipTicks` moves the clock on by whole ticks, as the time a
// player takes between two draws does.
struct CountingConsole {
    explicit CountingConsole(const fs::path& folder)
        : console({.clock = [this] { return reading(); },
                   .errorBox = [](const ErrorReport&) { return true; },
                   .programFolder = folder}) {}

    double reading() {
        clockReadings.fetch_add(1, std::memory_order_relaxed);
        constexpr double ticksPerSecond = 18.2, ticksPerDay = 86400 * ticksPerSecond;
        const double tick = std::fmod(
            std::round(localClockSeconds() * ticksPerSecond) + skippedTicks, ticksPerDay);
        return static_cast<float>(tick / ticksPerSecond);
    }
    void skipTicks(long ticks) { skippedTicks += static_cast<double>(ticks); }

    std::atomic<long long> clockReadings{0};
    std::atomic<double> skippedTicks{0};
    HostConsole console;
};

// The real game, answered "y" or "n" each time it waits for input.
double turnsPerSecond(const fs::path& folder, Clock::duration span) {
    CountingConsole counting(folder);
    HostConsole& console = counting.console;
    GameState state;
    GameThread thread(console, [&state](Console& c) { runGame(state, c); });
    std::mt19937 random(11);
    long answers = 0;
    const auto start = Clock::now();
    while (Clock::now() - start < span) {
        if (!console.waitUntilWaitingForInput(10s))
            throw BrokenMeasurement{"the game did not wait for input"};
        console.pressKey(Key::character(random() % 3 ? U'y' : U'n'));
        console.pressKey(Key::character(13));
        ++answers;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    thread.join();
    return static_cast<double>(answers) / seconds;
}

struct Draws {
    double meanAttempts;
    long long mostAttempts;
    double meanMicroseconds;
    double slowestMicroseconds;
};

// Deals whole games of 33 cards with drawCard, as the turn cycle does, the
// clock moving on by 1 to 400 ticks (up to 22 s) before each draw as between
// the answers of a player. Without those pauses every attempt of thousands of
// games would reseed from one tick and the figure would tell about that tick.
Draws drawGames(const fs::path& folder, int games) {
    CountingConsole counting(folder);
    GameState state;
    std::mt19937 random(5);
    std::uniform_int_distribution<long> pause(1, 400);
    std::vector<double> attempts, times;
    for (int g = 0; g < games; ++g) {
        clearDrawn(state, counting.console);
        long long readings = 0;
        Clock::duration spent{};
        for (int card = 0; card < deckSize; ++card) {
            counting.skipTicks(pause(random));
            const long long before = counting.clockReadings.load();
            const auto start = Clock::now();
            drawCard(state, counting.console);
            spent += Clock::now() - start;
            readings += counting.clockReadings.load() - before;
        }
        times.push_back(1000 * milliseconds(spent));
        attempts.push_back(static_cast<double>(readings));
    }
    double attemptSum = 0, timeSum = 0;
    for (double a : attempts) attemptSum += a;
    for (double t : times) timeSum += t;
    return {attemptSum / games, static_cast<long long>(percentile(attempts, 100)), timeSum / games,
            percentile(times, 100)};
}

}  // namespace

std::vector<Figure> gameFigures(const Settings& settings) {
    test::TempFolder folder("dravik2-bench");
    std::vector<Figure> figures;
    const double turns = turnsPerSecond(folder.path(), settings.quick ? 300ms : 3s);
    figures.push_back(
        {.measure = "Game turns per second (console, no window)", .value = fixed(turns, 0)});

    const int games = settings.quick ? 20000 : 50000;
    const std::string over = ", mean of " + std::to_string(games) + " games";
    const Draws draws = drawGames(folder.path(), games);
    const bool near =
        std::abs(draws.meanAttempts - expectedAttempts) <= attemptTolerance * expectedAttempts;
    figures.push_back({.measure = "drawCard attempts per game" + over,
                       .value = fixed(draws.meanAttempts, 1),
                       .target = "135 within 3 %",
                       .met = near});
    figures.push_back({.measure = "drawCard attempts in the longest game",
                       .value = std::to_string(draws.mostAttempts)});
    figures.push_back({.measure = "drawCard time per game, mean",
                       .value = fixed(draws.meanMicroseconds, 1) + " us"});
    figures.push_back({.measure = "drawCard time per game, slowest",
                       .value = fixed(draws.slowestMicroseconds, 1) + " us"});
    return figures;
}

}  // namespace dravik::bench
