// The figures of the real program in its window, read back from the X server,
// beside the same figures of xterm and of the floor program.
#include <X11/keysym.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

#include "bench/cell_reader.h"
#include "bench/figures.h"
#include "bench/peers.h"
#include "bench/process_stats.h"
#include "tests/support/window/window_harness.h"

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
// Keys go to the programs in turn, this many to each, so that all of them
// meet the same moments of a busy machine.
constexpr int keyBlock = 40;
constexpr auto echoDeadline = 2s;
constexpr auto startDeadline = 10s;

struct Plan {
    int keys;  // to each program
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
        require(program.connect(settings.display),
                "cannot connect to display " + settings.display);
        require(program.start(binary), "cannot start " + binary.string());
        std::string problem;
        require(program.waitForWindow(startDeadline, problem), problem);
        const auto deadline = Clock::now() + startDeadline;
        std::optional<pid_t> found;
        while (!(found = childRunning(program.folder() / binary.filename())) &&
               Clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        require(found.has_value(), "cannot find the program's process");
        pid = *found;
        Screen screen;
        require(program.waitForScreen(promptReady, startDeadline, screen),
                "no first prompt:\n" + screen.dump());
        std::tie(promptRow, promptColumn) = screen.find("accept(y/n)?");
        promptColumn += promptLength;
        require(reader.connect(settings.display), "cannot connect to display " + settings.display);
        const auto mapped = reader.findWindow(pid);
        require(mapped.has_value(), "cannot find the program's window");
        window = *mapped;
        reader.use(window);
    }

    WindowProgram program;
    CellReader reader;
    pid_t pid = 0;
    XWindow window = 0;
    int promptRow = 0, promptColumn = 0;  // where the answer's first character goes
};

// Letters typed one after another and Backspaced again, so the line stays short.
class Typing {
public:
    struct Key {
        std::optional<char> letter;  // none for a Backspace
        int column;                  // of the letter, or of the blank a Backspace leaves
    };
    Key next() {
        if (typed_ == longestAnswer) typing_ = false;
        if (typed_ == 0) typing_ = true;
        const char letter = static_cast<char>('a' + count_++ % 26);
        if (typing_) return {letter, typed_++};
        return {std::nullopt, --typed_};
    }
    Key erase() { return {std::nullopt, --typed_}; }
    int typed() const { return typed_; }

private:
    int typed_ = 0, count_ = 0;
    bool typing_ = true;
};

// A key, and one read of the window that tells whether it shows yet.
struct Keystroke {
    Tap tap;
    std::function<bool()> shown;
};

// A program that keys are typed at.
class KeyTarget {
public:
    explicit KeyTarget(WindowProgram& keyboard) : keyboard_(keyboard) {}
    virtual ~KeyTarget() = default;
    virtual std::string name() const = 0;
    virtual XWindow window() const = 0;
    // The next key. A read it makes to tell the change comes before the pause
    // ahead of the key, as the last read of the key before does.
    virtual Keystroke next() = 0;

protected:
    Tap tapFor(char c) { return keyboard_.tapsFor(std::string(1, c)).front(); }
    WindowProgram& keyboard_;
};

class GameKeys final : public KeyTarget {
public:
    explicit GameKeys(Program& game) : KeyTarget(game.program), game_(game) {}
    std::string name() const override { return "dravik2"; }
    XWindow window() const override { return game_.window; }
    Keystroke next() override { return keystroke(typing_.next()); }
    // Backspaces the last letter left, so the answer is empty again.
    Keystroke erase() { return keystroke(typing_.erase()); }
    int typed() const { return typing_.typed(); }

private:
    Keystroke keystroke(const Typing::Key& key) {
        CellReader& reader = game_.reader;
        const int row = game_.promptRow, column = game_.promptColumn + key.column;
        if (!key.letter)
            return {tapFor('\b'), [&reader, row, column] { return reader.blank(row, column); }};
        return {tapFor(*key.letter),
                [&reader, row, column, expected = std::u32string(1, *key.letter)] {
                    return reader.shows(row, column, expected);
                }};
    }

    Program& game_;
    Typing typing_;
};

// xterm draws its cursor as a block over the whole cell, blinking: over an
// empty cell it is one colour in either phase. So a letter shows once its
// cell differs from before the key and holds two colours, and a Backspace
// once the cell is one colour again.
class XtermKeys final : public KeyTarget {
public:
    XtermKeys(Peer& xterm, WindowProgram& keyboard) : KeyTarget(keyboard), xterm_(xterm) {
        const auto size = xterm.reader.size();
        require(size.has_value(), "cannot read the size of xterm's window");
        const auto grid = gridOf(*size);
        require(grid.has_value(), "xterm's window of " + std::to_string(size->first) + "x" +
                                      std::to_string(size->second) + " holds no 80x25 cells");
        grid_ = *grid;
    }
    std::string name() const override { return "xterm"; }
    XWindow window() const override { return xterm_.window; }
    Keystroke next() override {
        const Typing::Key key = typing_.next();
        CellReader& reader = xterm_.reader;
        const Rect cell = grid_.cell(0, key.column);  // cat's line is xterm's first
        if (!key.letter)
            return {tapFor('\b'), [&reader, cell] { return oneColour(reader.pixels(cell)); }};
        std::vector<unsigned long> before = reader.pixels(cell);
        require(!before.empty(), "cannot read xterm's window");
        return {tapFor(*key.letter), [&reader, cell, before = std::move(before)] {
                    const std::vector<unsigned long> now = reader.pixels(cell);
                    return !now.empty() && now != before && !oneColour(now);
                }};
    }

private:
    Peer& xterm_;
    CellGrid grid_{};
    Typing typing_;
};

class FloorKeys final : public KeyTarget {
public:
    FloorKeys(Peer& floor, WindowProgram& keyboard) : KeyTarget(keyboard), floor_(floor) {}
    std::string name() const override { return "the floor program"; }
    XWindow window() const override { return floor_.window; }
    Keystroke next() override {
        CellReader& reader = floor_.reader;
        std::vector<unsigned long> before = reader.pixels(floorCell);
        require(!before.empty(), "cannot read the floor program's window");
        return {tapFor(static_cast<char>('a' + count_++ % 26)),
                [&reader, before = std::move(before)] {
                    const std::vector<unsigned long> now = reader.pixels(floorCell);
                    return !now.empty() && now != before;
                }};
    }

private:
    Peer& floor_;
    int count_ = 0;
};

// One key's times from the moment it is sent: until the X server has taken
// it (XTest's press and release, then XSync's round trip, before any read of
// the window), and until the read that showed it.
struct KeyTimes {
    double taken, shown;
};

// Sends the key after the pause and reads until it shows.
KeyTimes untilShown(WindowProgram& keyboard, const KeyTarget& target, const Keystroke& key) {
    std::this_thread::sleep_for(pauseBeforeKey);
    const auto sent = Clock::now();
    keyboard.tap(key.tap);
    const double taken = milliseconds(Clock::now() - sent);
    for (;;) {
        const bool shown = key.shown();
        const auto now = Clock::now();
        if (shown) return {taken, milliseconds(now - sent)};
        require(now - sent < echoDeadline,
                "a key typed at " + target.name() + " never showed in its window");
    }
}

// `keys` keys to each target, a block to each in turn; the times of each target's keys.
std::vector<std::vector<KeyTimes>> keyToScreen(WindowProgram& keyboard,
                                               const std::vector<KeyTarget*>& targets, int keys) {
    std::vector<std::vector<KeyTimes>> samples(targets.size());
    for (int sent = 0; sent < keys; sent += keyBlock)
        for (std::size_t t = 0; t < targets.size(); ++t) {
            keyboard.focus(targets[t]->window());
            // The first key after the keyboard moves to another window shows
            // about half a millisecond later than the rest, in all three
            // programs alike. A typist at one window never meets that, so
            // this key is typed but not counted.
            untilShown(keyboard, *targets[t], targets[t]->next());
            for (int k = sent; k < std::min(keys, sent + keyBlock); ++k)
                samples[t].push_back(untilShown(keyboard, *targets[t], targets[t]->next()));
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

// A program waiting for a key with the keyboard on its window, so that its cursor blinks.
Idle idleCost(WindowProgram& keyboard, XWindow window, pid_t pid, std::chrono::seconds span) {
    keyboard.focus(window);
    std::this_thread::sleep_for(1s);  // the last echo and the change of focus settle first
    const auto ranBefore = runSeconds(pid);
    const auto switchesBefore = contextSwitches(pid);
    const auto start = Clock::now();
    std::this_thread::sleep_for(span);
    const auto ranAfter = runSeconds(pid);
    const auto switchesAfter = contextSwitches(pid);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    require(ranBefore && switchesBefore && ranAfter && switchesAfter,
            "cannot read the /proc entries of a program");
    return {100 * (*ranAfter - *ranBefore) / seconds,
            static_cast<double>(*switchesAfter - *switchesBefore) / seconds};
}

double peakMib(pid_t pid) {
    const auto kib = peakResidentKib(pid);
    require(kib.has_value(), "cannot read the peak resident size of a program");
    return static_cast<double>(*kib) / 1024;
}

// Plays through the window: "y" or "n" at each prompt, Shift at each key
// wait (it types nothing), across losses and the high-score screen.
void playSession(Program& p, int answers) {
    std::mt19937 random(7);
    Screen screen;
    p.program.focusWindow();
    require(p.program.waitForScreen(promptReady, echoDeadline, screen),
            "not at a prompt:\n" + screen.dump());
    for (int given = 0; given < answers;) {
        const bool keyWait = atKeyWait(screen);
        const std::string answer = random() % 3 ? "y\r" : "n\r";
        const auto act = [&] {
            if (keyWait)
                p.program.tap(Tap{XK_Shift_L});
            else
                p.program.type(answer);
        };
        const Screen before = screen;
        const auto next = [&](const Screen& s) {
            return s.cells != before.cells && (promptReady(s) || atKeyWait(s));
        };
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
    std::vector<double> ms;     // from the fork to the first read that shows its first text
    std::vector<double> cpuMs;  // the time the program ran on a CPU by then
};

// Polls, from the fork at `started`, for the window of the process that
// `pidOf` finds, until `shows` holds for it.
void timeStartUp(Clock::time_point started, const std::function<std::optional<pid_t>()>& pidOf,
                 CellReader& reader, const std::function<bool()>& shows, const std::string& name,
                 StartUps& samples) {
    std::optional<pid_t> pid;
    std::optional<XWindow> window;
    for (;;) {
        require(Clock::now() - started < startDeadline, name + " did not show its first text");
        if (!pid) {
            pid = pidOf();
        } else if (!window) {
            if ((window = reader.findWindow(*pid))) reader.use(*window);
        } else if (shows()) {
            samples.ms.push_back(milliseconds(Clock::now() - started));
            const auto ran = runSeconds(*pid);
            require(ran.has_value(), "cannot read the /proc entries of " + name);
            samples.cpuMs.push_back(1000 * *ran);
            return;
        }
        std::this_thread::sleep_for(200us);
    }
}

// The game's first text is its whole first status screen: its prompt, the
// last row printed, is on the screen.
void gameStartUp(const Settings& settings, CellReader& reader, int promptRow, StartUps& samples) {
    WindowProgram program;
    require(program.connect(settings.display), "cannot connect to display " + settings.display);
    require(program.start(binary), "cannot start " + binary.string());
    const auto started = Clock::now();
    const fs::path executable = program.folder() / binary.filename();
    timeStartUp(
        started, [&] { return childRunning(executable); }, reader,
        [&] { return reader.shows(promptRow, 0, promptCells); }, "the program", samples);
    std::string problem;
    require(program.waitForWindow(startDeadline, problem), problem);
    Screen screen;
    require(
        program.waitForScreen(
            [](const Screen& s) { return s.find("dravik 2 game:").first == 0 && promptReady(s); },
            startDeadline, screen),
        "the first screen is not a status screen:\n" + screen.dump());
    program.closeWindow();
    require(program.waitForExit(startDeadline) == 0,
            "the program did not end with code 0 when closed");
}

// xterm's first text is the letter its child prints, in the top left cell.
void xtermStartUp(const Settings& settings, CellReader& reader, StartUps& samples) {
    ChildProcess xterm(xtermPrinting(), settings.display);
    const auto started = Clock::now();
    std::optional<CellGrid> grid;
    const auto shows = [&] {
        if (!grid) {
            const auto size = reader.size();
            if (size) grid = gridOf(*size);
            require(grid.has_value(), "xterm's window holds no 80x25 cells");
        }
        const std::vector<unsigned long> cell = reader.pixels(grid->cell(0, 0));
        return !cell.empty() && !oneColour(cell);
    };
    timeStartUp(
        started, [&] { return std::optional{xterm.pid()}; }, reader, shows, "xterm", samples);
}

// The floor's first text is its cell drawn white.
void floorStartUp(const Settings& settings, CellReader& reader, StartUps& samples) {
    ChildProcess floor(floorProgram(), settings.display);
    const auto started = Clock::now();
    const auto shows = [&] {
        const std::vector<unsigned long> cell = reader.pixels(floorCell);
        return oneColour(cell) && cell[0] != 0;
    };
    timeStartUp(
        started, [&] { return std::optional{floor.pid()}; }, reader, shows, "the floor program",
        samples);
}

std::string msText(double ms) { return fixed(ms, 3) + " ms"; }
std::string startText(double ms) { return fixed(ms, 1) + " ms"; }
std::string percentText(double percent) { return fixed(percent, 3) + " %"; }
std::string perSecondText(double count) { return fixed(count, 1); }
std::string mibText(double mib) { return fixed(mib, 1) + " MiB"; }

struct Measured {
    double game;
    std::optional<double> xterm = {}, floor = {};
};

// A figure of the game beside xterm's and the floor's; with `most`, the
// game's may be at most that many times xterm's.
Figure compared(std::string measure, const Measured& m, std::string (*text)(double),
                std::optional<double> most = std::nullopt) {
    Figure f{.measure = std::move(measure), .value = text(m.game)};
    if (m.floor) f.floor = text(*m.floor);
    if (!m.xterm) return f;
    f.xterm = text(*m.xterm);
    // Judged as printed, to two places, as the targets are given; none when xterm's figure is
    // zero.
    const auto ratio =
        *m.xterm > 0 ? std::optional{std::round(100 * m.game / *m.xterm) / 100} : std::nullopt;
    f.ratio = ratio ? fixed(*ratio, 2) : "-";
    if (most) {
        f.target = "<= " + fixed(*most, 2) + " x xterm";
        f.met = ratio ? *ratio <= *most : m.game <= 0;
    }
    return f;
}

// Keys, the cost of waiting and memory, with the three programs open side by
// side; gives the game's prompt row.
int sideBySide(const Settings& settings, const Plan& plan, std::vector<Figure>& figures) {
    // The game's window opens last and so lies over xterm's, not under it.
    Peer xterm(settings, "xterm", xtermEchoing());
    Peer floor(settings, "the floor program", floorProgram());
    Program game(settings);
    WindowProgram& keyboard = game.program;

    GameKeys gameKeys(game);
    XtermKeys xtermKeys(xterm, keyboard);
    FloorKeys floorKeys(floor, keyboard);
    const auto keys = keyToScreen(keyboard, {&gameKeys, &xtermKeys, &floorKeys}, plan.keys);
    keyboard.focus(game.window);
    while (gameKeys.typed() > 0) untilShown(keyboard, gameKeys, gameKeys.erase());
    const std::vector<double> reads = bareReads(game, 200);

    const auto times = [&](std::size_t target, double KeyTimes::*time) {
        std::vector<double> samples;
        for (const KeyTimes& key : keys[target]) samples.push_back(key.*time);
        return samples;
    };
    const auto keyFigure = [&](double p, double KeyTimes::*time = &KeyTimes::shown) {
        return Measured{percentile(times(0, time), p), percentile(times(1, time), p),
                        percentile(times(2, time), p)};
    };
    const Measured median = keyFigure(50);
    figures.push_back(
        compared("Key to screen, median (" + std::to_string(plan.keys) + " keys each)", median,
                 msText, 0.85));
    const double overFloor = median.game - *median.floor;
    figures.push_back({.measure = "Key to screen, median over the floor's",
                       .value = msText(overFloor),
                       .target = "<= 0.05 ms",
                       .met = overFloor <= 0.05});
    figures.push_back(compared("Key to screen, 95th percentile", keyFigure(95), msText));
    figures.push_back(compared("Key to screen, 99th percentile", keyFigure(99), msText, 1.0));
    figures.push_back(compared("Key taken by the X server (XTest, XSync), median",
                               keyFigure(50, &KeyTimes::taken), msText));
    figures.push_back(
        {.measure = "Bare read of one cell, median", .value = msText(percentile(reads, 50))});

    const Idle gameIdle = idleCost(keyboard, game.window, game.pid, plan.idle);
    const Idle xtermIdle = idleCost(keyboard, xterm.window, xterm.process.pid(), plan.idle);
    const std::string waiting = " (" + std::to_string(plan.idle.count()) + " s waiting for a key)";
    figures.push_back(compared("Idle CPU, share of one core" + waiting,
                               {gameIdle.cpuPercent, xtermIdle.cpuPercent}, percentText, 0.15));
    figures.push_back(compared("Idle wake-ups per second",
                               {gameIdle.wakeUpsPerSecond, xtermIdle.wakeUpsPerSecond},
                               perSecondText, 0.15));

    const double xtermPeak = peakMib(xterm.process.pid()),
                 floorPeak = peakMib(floor.process.pid());
    playSession(game, plan.answers);
    figures.push_back(compared(
        "Peak resident memory (dravik2: " + std::to_string(plan.answers) + " answers played)",
        {peakMib(game.pid), xtermPeak, floorPeak}, mibText, 1.06));
    game.program.closeWindow();
    require(game.program.waitForExit(startDeadline) == 0,
            "the program did not end with code 0 when closed");
    return game.promptRow;
}

// Each program started again and again, one after the other, each alone on the screen.
void startUpFigures(const Settings& settings, const Plan& plan, int promptRow,
                    std::vector<Figure>& figures) {
    CellReader reader;
    require(reader.connect(settings.display), "cannot connect to display " + settings.display);
    StartUps game, xterm, floor;
    for (int i = 0; i < plan.starts; ++i) {
        gameStartUp(settings, reader, promptRow, game);
        xtermStartUp(settings, reader, xterm);
        floorStartUp(settings, reader, floor);
    }
    const auto figure = [&](std::vector<double> StartUps::*samples, double p) {
        return Measured{percentile(game.*samples, p), percentile(xterm.*samples, p),
                        percentile(floor.*samples, p)};
    };
    figures.push_back(compared("Start-up to first text, median of " + std::to_string(plan.starts),
                               figure(&StartUps::ms, 50), startText, 0.42));
    figures.push_back(compared("Start-up, slowest", figure(&StartUps::ms, 100), startText));
    figures.push_back(compared("Start-up, CPU time used by then, median",
                               figure(&StartUps::cpuMs, 50), startText));
}

}  // namespace

std::vector<Figure> windowFigures(const Settings& settings) {
    const Plan plan = planFor(settings);
    std::vector<Figure> figures;
    const int promptRow = sideBySide(settings, plan, figures);
    startUpFigures(settings, plan, promptRow, figures);
    return figures;
}

}  // namespace dravik::bench
