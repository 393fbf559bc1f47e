// Test parts for a console that plays the real game: a scripted clock, a
// recording error box and a fresh program folder, plus a copy of the random
// source's formulas to choose which card the next draw takes.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"
#include "game/game_state.h"
#include "tests/support/deadline.h"
#include "tests/support/file_bytes.h"
#include "tests/support/run_step.h"
#include "tests/support/temp_folder.h"

namespace dravik::test {

namespace fs = std::filesystem;

using Lines = std::array<float, lineCount>;
// The lines at the start of every game.
inline constexpr Lines startLines = {lineStart, lineStart, lineStart};

// ---- The random source, as the console must compute it. ----------------------
// Written out again from the rules rather than taken from the console, so
// that a fault in the console's random source shows as a draw the test did
// not choose.

std::uint32_t reseededState(std::uint32_t state, double seed);
std::uint32_t nextState(std::uint32_t state);
float randomValue(std::uint32_t state);
// The card number that the value r names.
int cardNumberOf(float r);
// The state after one draw attempt with the clock at `seconds`.
std::uint32_t stateAfterAttempt(std::uint32_t state, double seconds);
// The card number that one draw attempt names.
int attemptDraws(std::uint32_t state, double seconds);

// The clock's value at tick n: n / 18.2 seconds, rounded to a single.
double tickSeconds(long tick);
// A tick's clock value whose attempt, made from `state`, names `card`.
double clockValueDrawing(std::uint32_t state, int card);

// ---- Test parts. ---------------------------------------------------------------

// Gives the queued values first, then one tick after another.
class ScriptedClock {
public:
    static constexpr long firstTick = 600000;

    double operator()();
    void push(double seconds);
    int calls() const;

private:
    mutable std::mutex mutex_;
    std::deque<double> queued_;
    long tick_ = firstTick;
    int calls_ = 0;
};

// Records every box; answers Yes except at the box numbered `noAt` (1-based).
class RecordingErrorBox {
public:
    bool operator()(const ErrorReport& report);
    std::vector<ErrorReport> reports() const;
    void answerNoAt(int box);

private:
    mutable std::mutex mutex_;
    std::vector<ErrorReport> reports_;
    int noAt_ = 0;
};

struct TestConsole {
    TestConsole();
    fs::path highScoreFile() const { return folder.path() / "hiscore.dat"; }

    TempFolder folder;
    ScriptedClock clock;
    RecordingErrorBox boxes;
    HostConsole console;
};

// ---- Screen, keys and files. ----------------------------------------------------

// Rows 1 to `count` of the screen, trailing blanks removed.
std::vector<std::string> rowsOf(const HostConsole& console, int count = screenRows);
void typeLine(HostConsole& console, std::string_view text);  // the keys, then Enter

// Whether this process holds a descriptor open on `file`.
bool isOpenHere(const fs::path& file);

// Every field of the state as text, for comparing whole states.
std::string describe(const GameState& state);

// A 99-byte file holding `table`, the first three bytes `head`.
Bytes highScoreBytes(const std::array<HighScoreEntry, highScoreCount>& table,
                     std::array<std::uint8_t, 3> head = {0, 0, 0});
// Entry i (1-based) with score 100 - 5i and game number i: best first, all distinct.
std::array<HighScoreEntry, highScoreCount> descendingTable();

// Runs `body` in a forked child, as the user nobody when this process is root
// (so file permissions hold), and returns the lines the body reported. The
// child's exceptions come back as a line "exception: ...".
std::vector<std::string> reportsFromChild(
    const std::function<void(std::vector<std::string>&)>& body);

}  // namespace dravik::test
