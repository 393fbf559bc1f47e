// The one road from the game to the outside world: the text screen, the
// keyboard, the clock, the random source, file 1 and the error box.
//
// The game calls the operations in the first block from its own thread. The
// window frontend (and tests, which stand in for it) use the second block from
// any other thread. Everything shared between the two is guarded inside.
#pragma once

#include <array>
#include <bitset>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace dravik {

inline constexpr int screenColumns = 80;
inline constexpr int screenRows = 25;
inline constexpr int screenCells = screenColumns * screenRows;

// Thrown out of every console operation the game makes once the console is
// stopping (window closed, Ctrl+Break, No in the error box). Only the game
// thread's entry catches it, so no game step runs after a stop.
struct ConsoleStopped {};

// One key as the keyboard queue holds it.
struct Key {
    enum class Kind : std::uint8_t {
        Character,  // types `code`: printable characters and control codes alike
                    // (Enter 13, Backspace 8, Tab 9, Escape 27, Ctrl+letter 1..26)
        Extended,   // arrows, function keys and the like: queued, never typed
    };
    Kind kind = Kind::Character;
    char32_t code = 0;

    static Key character(char32_t c) { return {Kind::Character, c}; }
    static Key extended(char32_t scanCode) { return {Kind::Extended, scanCode}; }
};

// One character cell of the text screen: a Unicode character and a VGA
// attribute (low nibble foreground, high nibble background colour).
struct Cell {
    char32_t ch = U' ';
    std::uint8_t attr = 0x07;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// A copy of the whole screen, taken under the console's lock.
struct ScreenView {
    std::array<Cell, screenCells> cells{};
    int cursorRow = 0;      // 0-based, 0..24
    int cursorColumn = 0;   // 0-based, 0..79 (a held line end shows at 79)
    bool cursorVisible = false;  // only while an answer is read

    const Cell& at(int row, int column) const { return cells[row * screenColumns + column]; }
    std::string rowText(int row) const;  // UTF-8, trailing blanks removed
};

// A failing file operation, as the error box shows it.
struct ErrorReport {
    int number = 0;       // e.g. 53
    int line = 0;         // the game's statement number
    std::string message;  // e.g. "File not found"
};

// Parts passed in at start-up: the program passes the real ones, tests their own.
struct ConsoleParts {
    // Seconds since local midnight, rounded to a tick of 1/18.2 s, as a single
    // held in a double. Defaults to the local clock.
    std::function<double()> clock;
    // Shows the error box and returns true for Yes (go on), false for No (end).
    // Called on the game thread; it may block until answered.
    std::function<bool(const ErrorReport&)> errorBox;
    // Folder that file names are relative to. Empty: the running executable's
    // folder, looked up at each opening, so that a renamed folder is followed.
    std::filesystem::path programFolder;
};

class Console {
public:
    explicit Console(ConsoleParts parts);
    ~Console();  // closes file 1
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // ---- Called by the game, on its thread. ----------------------------------

    void printItem(std::string_view text);  // fit rule, then printText
    void printText(std::string_view text);  // at the cursor, wrapping at column 80
    void endLine();
    void clearScreen();
    std::string readAnswer();  // the edited line, after Enter and its line end
    void waitKey();            // the next key press; takes nothing from the queue

    double clockSeconds();
    void reseedRandom(double seed);
    float nextRandom();

    // File 1. `line` is the game's statement number, shown in the error box.
    // A failing call shows the error box; Yes abandons just that call.
    void openFile(std::string_view name, int line);
    void readAt(int position, float& into, int line);  // `into` unchanged on failure
    void writeAt(int position, float value, int line);
    void closeFile();

    // ---- Called by the frontend and by tests, on their own threads. ----------

    // A key went down (any key, Shift, Ctrl and Alt included): ends a key wait.
    void keyDown();
    // A key that leaves something in the queue (at most 15 are kept).
    void queueKey(Key key);
    // Both at once: what one typed key does.
    void pressKey(Key key) { keyDown(); queueKey(key); }

    // Stop the game: pending and later game operations throw ConsoleStopped.
    void stop();
    bool stopping() const;

    ScreenView screen() const;
    // Copies the screen and marks the cells changed since the last call;
    // returns false when neither a cell nor the cursor changed.
    bool takeScreenChanges(ScreenView& view, std::bitset<screenCells>& changed);
    // Called on the game thread, without the lock, after the screen changed.
    void setScreenListener(std::function<void()> listener);

    // Waits until the game thread is blocked in readAnswer or waitKey with
    // nothing left to act on; false on timeout. The window waits so for the
    // echo of a key; tests and the benchmark, for the game to settle.
    bool waitUntilWaitingForInput(std::chrono::milliseconds timeout) const;

    // The random source's 24-bit state, for tests that predict draws.
    std::uint32_t randomState() const;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// The text of a number: a blank (zero or more) or a minus, then the digits.
std::string numberText(float value);

// The local time of day in seconds, rounded to a tick of 1/18.2 s, as a single.
double localClockSeconds();

// The folder of the running executable as it is now; nullopt when it cannot
// be found, with the reason in `error`.
std::optional<std::filesystem::path> executableFolder(std::string& error);

// Runs `game` on a thread of its own; the thread ends quietly when the
// console stops. The destructor stops the console and joins.
class GameThread {
public:
    GameThread(Console& console, std::function<void(Console&)> game);
    ~GameThread();
    GameThread(const GameThread&) = delete;
    GameThread& operator=(const GameThread&) = delete;
    void join();  // stops the console and waits for the thread

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dravik
