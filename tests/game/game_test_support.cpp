/*
 * Supplies the test side of a console that plays the real game: a copy of the random source's
 * formulas, a clock and an error box that the game thread calls while the test thread feeds and
 * reads them, probes of the screen, keys and open files, and builders for the high-score file. A
 * chosen card is reached by searching clock ticks with clockValueDrawing and queuing the winning
 * value on ScriptedClock, so the console's next draw attempt reads that value and reseeds from it.
 * ScriptedClock and RecordingErrorBox lock a mutex in every member because both threads touch
 * them. reportsFromChild carries a test body into a forked child and brings its report lines back
 * as text.
 */
#include "tests/game/game_test_support.h"

#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>

#include "tests/support/child_process.h"

namespace dravik::test {

// Only the high 32 bits of the seed's IEEE bit pattern count; they are folded onto their low 16
// bits, which become bits 8 to 23, and the old state keeps only its low byte. Seed 0.0 leaves just
// state & 0xFF; seed 1.0 has high word 0x3FF00000, folding gives 0x3FF0, so the result is 0x3FF000
// plus the old low byte.
std::uint32_t reseededState(std::uint32_t state, double seed) {
    auto high = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(seed) >> 32);
    high ^= high >> 16;
    return ((high & 0xFFFF) << 8) | (state & 0xFF);
}

// The product is taken in 64 bits because a state times the multiplier overflows 32 bits; the
// result always lies below 2^24. From state 0 it is 12820163.
std::uint32_t nextState(std::uint32_t state) {
    return static_cast<std::uint32_t>((state * std::uint64_t{16598013} + 12820163) % (1u << 24));
}

// States below 2^24 give values in [0, 1); a 24-bit integer converts to float exactly.
float randomValue(std::uint32_t state) { return static_cast<float>(state) / 16777216.0f; }

// Values in [0, 1) give cards 0 to 32; for example 0.5 times 33 is 16.5, floored to 16.
int cardNumberOf(float r) { return static_cast<int>(std::floor(static_cast<double>(r) * 33.0)); }

std::uint32_t stateAfterAttempt(std::uint32_t state, double seconds) {
    return nextState(reseededState(state, seconds));
}

int attemptDraws(std::uint32_t state, double seconds) {
    return cardNumberOf(randomValue(stateAfterAttempt(state, seconds)));
}

// Rounding through float keeps the value the game would hold in a single; tick 182 gives about 10,
// which rounds to the float 10.
double tickSeconds(long tick) {
    return static_cast<double>(static_cast<float>(static_cast<double>(tick) / 18.2));
}

// A linear search from tick 0 that returns the earliest matching tick; each call may try all
// 1572480 ticks, and a card no tick draws, such as one outside 0 to 32, ends in the exception.
double clockValueDrawing(std::uint32_t state, int card) {
    constexpr long ticksPerDay = 1572480;
    for (long tick = 0; tick < ticksPerDay; ++tick) {
        if (attemptDraws(state, tickSeconds(tick)) == card) return tickSeconds(tick);
    }
    throw std::runtime_error("no tick of the day draws card " + std::to_string(card));
}

// Queued values are handed out first in the order pushed; only when none are left does the clock
// advance from firstTick. Every call is counted, queued or not.
double ScriptedClock::operator()() {
    const std::lock_guard lock(mutex_);
    ++calls_;
    if (!queued_.empty()) {
        const double seconds = queued_.front();
        queued_.pop_front();
        return seconds;
    }
    return tickSeconds(tick_++);
}

void ScriptedClock::push(double seconds) {
    const std::lock_guard lock(mutex_);
    queued_.push_back(seconds);
}

int ScriptedClock::calls() const {
    const std::lock_guard lock(mutex_);
    return calls_;
}

bool RecordingErrorBox::operator()(const ErrorReport& report) {
    const std::lock_guard lock(mutex_);
    reports_.push_back(report);
    // The report is recorded before the answer is chosen, so a No box appears in reports() too.
    // With noAt_ at 0 the count, already at least 1, never matches and every box is answered Yes.
    return static_cast<int>(reports_.size()) != noAt_;
}

std::vector<ErrorReport> RecordingErrorBox::reports() const {
    const std::lock_guard lock(mutex_);
    return reports_;
}

void RecordingErrorBox::answerNoAt(int box) {
    const std::lock_guard lock(mutex_);
    noAt_ = box;
}

// The lambdas call members through this; folder, clock and boxes are declared before console, so
// they exist by the time console is built and folder.path() is read.
TestConsole::TestConsole()
    : console(ConsoleParts{.clock = [this] { return clock(); },
                           .errorBox = [this](const ErrorReport& report) { return boxes(report); },
                           .programFolder = folder.path()}) {}

std::vector<std::string> rowsOf(const HostConsole& console, int count) {
    const ScreenView view = console.screen();
    std::vector<std::string> rows;
    for (int row = 0; row < count; ++row) rows.push_back(view.rowText(row));
    return rows;
}

void typeLine(HostConsole& console, std::string_view text) {
    // Going through unsigned char keeps bytes of 0x80 and above from turning into negative code
    // points.
    for (const char c : text) console.pressKey(Key::character(static_cast<unsigned char>(c)));
    console.pressKey(Key::character(keyCode::enter));
}

// A missing file fails canonical and yields false. Each entry of /proc/self/fd is a link to what
// that descriptor has open, compared against the file's canonical path; if the directory cannot be
// opened the loop is empty and the answer is false.
bool isOpenHere(const fs::path& file) {
    std::error_code error;
    const fs::path target = fs::canonical(file, error);
    if (error) return false;
    for (const auto& entry : fs::directory_iterator("/proc/self/fd", error)) {
        std::error_code ignored;
        if (fs::read_symlink(entry.path(), ignored) == target) return true;
    }
    return false;
}

std::string describe(const GameState& state) {
    std::ostringstream out;
    const auto list = [&out](const char* name, const auto& values) {
        out << name << ":";
        for (const auto& value : values) out << ' ' << value;
        out << '\n';
    };
    out << "gameNumber: " << state.gameNumber << "\nscore: " << state.score << '\n';
    list("lineValue", state.lineValue);
    out << "deathSkips: " << state.deathSkips << "\nnominalSkips: " << state.nominalSkips << '\n';
    list("cardUsed", state.cardUsed);
    out << "usedCount: " << state.usedCount << "\ndraw: " << state.draw << '\n';
    list("cardSign", state.cardSign);
    list("cardAmount", state.cardAmount);
    list("signText", state.signText);
    list("lineRoom", state.lineRoom);
    out << "answer: \"" << state.answer << "\"\nhighScoreTable:";
    for (const auto& entry : state.highScoreTable) {
        out << ' ' << entry.score << '/' << entry.gameNumber;
    }
    out << "\nplace: " << state.place << '\n';
    return out.str();
}

Bytes highScoreBytes(const std::array<HighScoreEntry, highScoreCount>& table,
                     std::array<std::uint8_t, 3> head) {
    // Positions are 1-based, as the tests' file sizes show: entry e's score fills 4+8(e-1) to
    // 7+8(e-1) and its game number the next four, so entry 12's game number ends at position 99,
    // the last byte. The head fills positions 1 to 3.
    Bytes bytes(99, 0);
    std::copy(head.begin(), head.end(), bytes.begin());
    for (int entry = 1; entry <= highScoreCount; ++entry) {
        putFloat(bytes, 4 + 8 * (entry - 1), table[entry - 1].score);
        putFloat(bytes, 8 + 8 * (entry - 1), table[entry - 1].gameNumber);
    }
    return bytes;
}

std::array<HighScoreEntry, highScoreCount> descendingTable() {
    std::array<HighScoreEntry, highScoreCount> table{};
    for (int entry = 1; entry <= highScoreCount; ++entry) {
        // Scores run 95, 90, ... 40 and game numbers 1 to 12.
        table[entry - 1] = {static_cast<float>(100 - 5 * entry), static_cast<float>(entry)};
    }
    return table;
}

namespace {

// Groups and group ID go first because once the user ID is no longer root the process may not
// change them.
void dropRootPrivileges() {
    if (geteuid() != 0) return;
    constexpr uid_t nobody = 65534;
    if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
        setresuid(nobody, nobody, nobody) != 0) {
        throw std::runtime_error(std::string("cannot become nobody: ") + std::strerror(errno));
    }
}

}  // namespace

std::vector<std::string> reportsFromChild(
    const std::function<void(std::vector<std::string>&)>& body) {
    // Any exception from dropping privileges or from the body becomes a report line, so the child
    // always returns its lines.
    const std::optional<std::string> text = fromChild([&]() -> std::optional<std::string> {
        std::vector<std::string> lines;
        try {
            dropRootPrivileges();
            body(lines);
        } catch (const std::exception& error) {
            lines.push_back(std::string("exception: ") + error.what());
        } catch (...) {
            lines.push_back("exception: unknown");
        }
        std::string joined;
        for (const auto& line : lines) joined += line + '\n';
        return joined;
    });
    std::vector<std::string> lines;
    // An absent result gives no lines; lines are split on newlines, so a report containing a
    // newline comes back as several.
    std::istringstream in(text.value_or(""));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace dravik::test
