// The figures of the real program in its window, read back from the X server.
#include <X11/keysym.h>

#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "bench/cell_reader.h"
#include "bench/figures.h"
#include "bench/process_stats.h"
#include "tests/window/window_harness.h"

namespace dravik::bench {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using windowtest::Screen;
using windowtest::Tap;
using windowtest::WindowProgram;

const fs::path binary = DRAVIK2_BINARY;
constexpr std::u32string_view promptCells = U"accept(y/n)? ";
constexpr int promptLength = static_cast<int>(promptCells.size());
// Answers stay this short, so a line of them never wraps.
constexpr int longestAnswer = 30;
// A pause before each key, so every key finds the program asleep, as typing does.
constexpr auto pauseBeforeKey = 3ms;
constexpr auto echoDeadline = 2s;
constexpr auto startDeadline = 10s;

struct Plan {
    int keys;
    std::chrono::seconds idle;
    int starts;
    int answers;  // answers given in the session of play
};

Plan planFor(const Settings& settings) {
    if (settings.quick) return {.keys = 120, .idle = 2s, .starts = 3, .answers = 15};
    return {.keys = 1200, .idle = 20s, .starts = 10, .answers = 300};
}

void require(bool ok, const std::string& what) {
    if (!ok) throw BrokenMeasurement{what};
}

bool promptReady(const Screen& screen) {
    int last = screenRows - 1;
    while (last > 0 && screen.text(last).empty()) --last;
    return screen.text(last) == "accept(y/n)?";
}

bool atKeyWait(const Screen& screen) { return screen.find("press any key").first >= 0; }

// The real program, started in a fresh folder and waiting at its first prompt.
struct Program {
    explicit Program(const Settings& settings) {
        require(program.connect(settings.display), "cannot connect to display " + settings.display);
        require(program.start(binary), "cannot start " + binary.string());
        std::string problem;
        require(program.waitForWindow(startDeadline, problem), problem);
        const auto deadline = Clock::now() + startDeadline;
        std::optional<pid_t> found;
        while (!(found = childRunning(program.folder() / binary.filename())) && Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        require(found.has_value(), "cannot find the program's process");
        pid = *found;
        Screen screen;
        require(program.waitForScreen(promptReady, startDeadline, screen), "no first prompt:\n" + screen.dump());
        std::tie(promptRow, promptColumn) = screen.find("accept(y/n)?");
        promptColumn += promptLength;
        require(reader.connect(settings.display), "cannot connect to display " + settings.display);
        const auto window = reader.findWindow(pid);
        require(window.has_value(), "cannot find the program's window");
        reader.use(*window);
    }

    WindowProgram program;
    CellReader reader;
    pid_t pid = 0;
    int promptRow = 0, promptColumn = 0;  // where the answer's first character goes
};

// Reads until the cell shows what it should; the time of the read that showed it.
double msUntilShown(CellReader& reader, int row, int column, std::u32string_view expected, Clock::time_point sent) {
    for (;;) {
        const bool shown = reader.shows(row, column, expected);
        const auto now = Clock::now();
        if (shown) return milliseconds(now - sent);
        require(now - sent < echoDeadline, "a typed key never showed in the window");
    }
}

// Types letters and Backspaces them again at the prompt, timing each echo.
std::vector<double> keyToScreen(Program& p, int keys) {
    const Tap backspace = p.program.tapsFor("\b").front();
    std::vector<double> samples;
    int typed = 0;
    bool typing = true;
    for (int i = 0; i < keys || typed > 0; ++i) {
        if (typed == longestAnswer || i >= keys) typing = false;
        if (typed == 0) typing = true;
        Tap tap = backspace;
        std::u32string expected = U" ";
        int column;
        if (typing) {
            const char letter = static_cast<char>('a' + i % 26);
            tap = p.program.tapsFor(std::string(1, letter)).front();
            expected = static_cast<char32_t>(letter);
            column = p.promptColumn + typed++;
        } else {
            column = p.promptColumn + --typed;
        }
        std::this_thread::sleep_for(pauseBeforeKey);
        const auto sent = Clock::now();
        p.program.tap(tap);
        const double ms = msUntilShown(p.reader, p.promptRow, column, expected, sent);
        if (i < keys) samples.push_back(ms);
    }
    return samples;
}

std::vector<double> bareReads(Program& p, int reads) {
    std::vector<double> samples;
    for (int i = 0; i < reads; ++i) {
        const auto start = Clock::now();
        p.reader.blank(p.promptRow, p.promptColumn);
        samples.push_back(milliseconds(Clock::now() - start));
    }
    return samples;
}

struct Idle {
    double cpuPercent;
    double wakeUpsPerSecond;
};

Idle idleCost(Program& p, std::chrono::seconds span) {
    std::this_thread::sleep_for(1s);  // the last echo and its cursor settle first
    const auto before = sampleProcess(p.pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(span);
    const auto after = sampleProcess(p.pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    require(before && after, "cannot read the program's /proc entries");
    return {100 * (after->cpuSeconds - before->cpuSeconds) / seconds,
            static_cast<double>(after->contextSwitches - before->contextSwitches) / seconds};
}

// Plays through the window: "y" or "n" at each prompt, Shift at each key
// wait (it types nothing), across losses and the high-score screen.
void playSession(Program& p, int answers) {
    std::mt19937 random(7);
    Screen screen;
    require(p.program.waitForScreen(promptReady, echoDeadline, screen), "not at a prompt:\n" + screen.dump());
    for (int given = 0; given < answers;) {
        const bool keyWait = atKeyWait(screen);
        const std::string answer = random() % 3 ? "y\r" : "n\r";
        const auto act = [&] {
            if (keyWait) p.program.tap(Tap{XK_Shift_L});
            else p.program.type(answer);
        };
        const Screen before = screen;
        const auto next = [&](const Screen& s) { return s.cells != before.cells && (promptReady(s) || atKeyWait(s)); };
        act();
        bool moved = p.program.waitForScreen(next, echoDeadline, screen);
        // A key pressed in the moment between the text showing and the game waiting is not seen.
        for (int again = 0; !moved && keyWait && again < 3; ++again) {
            act();
            moved = p.program.waitForScreen(next, echoDeadline, screen);
        }
        require(moved, "the game did not go on:\n" + screen.dump());
        if (!keyWait) ++given;
    }
}

struct StartUps {
    std::vector<double> ms;     // from the fork to the first read that shows it
    std::vector<double> cpuMs;  // the time the program ran on a CPU by then
};

// From the fork of the program to the first read that shows its whole first
// status screen (its prompt, the last row printed, is on the screen).
StartUps startUps(const Settings& settings, int starts, int promptRow) {
    CellReader reader;
    require(reader.connect(settings.display), "cannot connect to display " + settings.display);
    StartUps samples;
    for (int i = 0; i < starts; ++i) {
        WindowProgram program;
        require(program.connect(settings.display), "cannot connect to display " + settings.display);
        require(program.start(binary), "cannot start " + binary.string());
        const auto started = Clock::now();
        const fs::path executable = program.folder() / binary.filename();
        std::optional<pid_t> pid;
        std::optional<XWindow> window;
        for (;;) {
            const auto now = Clock::now();
            require(now - started < startDeadline, "the program did not show its first status screen");
            if (!pid) {
                pid = childRunning(executable);
            } else if (!window) {
                if ((window = reader.findWindow(*pid))) reader.use(*window);
            } else if (reader.shows(promptRow, 0, promptCells)) {
                samples.ms.push_back(milliseconds(Clock::now() - started));
                const auto ran = runSeconds(*pid);
                require(ran.has_value(), "cannot read the program's /proc entries");
                samples.cpuMs.push_back(1000 * *ran);
                break;
            }
            std::this_thread::sleep_for(200us);
        }
        std::string problem;
        require(program.waitForWindow(startDeadline, problem), problem);
        Screen screen;
        require(program.waitForScreen([](const Screen& s) { return s.find("dravik 2 game:").first == 0 && promptReady(s); },
                                      startDeadline, screen),
                "the first screen is not a status screen:\n" + screen.dump());
        program.closeWindow();
        require(program.waitForExit(startDeadline) == 0, "the program did not end with code 0 when closed");
    }
    return samples;
}

}  // namespace

std::vector<Figure> windowFigures(const Settings& settings) {
    const Plan plan = planFor(settings);
    std::vector<Figure> figures;

    Program program(settings);
    const std::vector<double> keys = keyToScreen(program, plan.keys);
    const std::vector<double> reads = bareReads(program, 200);
    const std::string over = " (" + std::to_string(keys.size()) + " keys)";
    const double median = percentile(keys, 50), p95 = percentile(keys, 95), p99 = percentile(keys, 99);
    figures.push_back({"Key to screen, median" + over, fixed(median, 3) + " ms", "<= 1 ms", median <= 1});
    figures.push_back({"Key to screen, 95th percentile", fixed(p95, 3) + " ms", "", true});
    figures.push_back({"Key to screen, 99th percentile", fixed(p99, 3) + " ms", "<= 3 ms", p99 <= 3});
    figures.push_back({"Bare read of one cell, median", fixed(percentile(reads, 50), 3) + " ms", "", true});

    const Idle idle = idleCost(program, plan.idle);
    const std::string at = " (" + std::to_string(plan.idle.count()) + " s at the prompt)";
    figures.push_back({"Idle CPU, share of one core" + at, fixed(idle.cpuPercent, 3) + " %", "<= 0.3 %",
                       idle.cpuPercent <= 0.3});
    figures.push_back({"Idle wake-ups per second", fixed(idle.wakeUpsPerSecond, 1), "<= 10",
                       idle.wakeUpsPerSecond <= 10});

    playSession(program, plan.answers);
    const auto peak = peakResidentKib(program.pid);
    require(peak.has_value(), "cannot read the program's peak resident size");
    const double peakMib = static_cast<double>(*peak) / 1024;
    figures.push_back({"Peak resident memory (" + std::to_string(plan.answers) + " answers played)",
                       fixed(peakMib, 1) + " MiB", "<= 16 MiB", peakMib <= 16});
    program.program.closeWindow();
    require(program.program.waitForExit(startDeadline) == 0, "the program did not end with code 0 when closed");

    const StartUps starts = startUps(settings, plan.starts, program.promptRow);
    const double start = percentile(starts.ms, 50);
    figures.push_back({"Start-up to first status screen, median of " + std::to_string(starts.ms.size()),
                       fixed(start, 1) + " ms", "<= 50 ms", start <= 50});
    figures.push_back({"Start-up, slowest", fixed(percentile(starts.ms, 100), 1) + " ms", "", true});
    figures.push_back({"Start-up, CPU time the program used, median", fixed(percentile(starts.cpuMs, 50), 1) + " ms",
                       "", true});
    return figures;
}

}  // namespace dravik::bench
