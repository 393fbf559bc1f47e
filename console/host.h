// The host's side of the console: the window frontend, and tests that stand
// in for it, make the console, run the game on a thread of its own, feed it
// keys, read its screen and stop it. These calls come from any thread but the
// game's; everything shared with the game's thread is guarded inside.
#pragma once

#include <bitset>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "console/console.h"
#include "console/screen_types.h"

namespace dravik {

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
    std::function<double()> clock = {};
    // Shows the error box and returns true for Yes (go on), false for No (end).
    // Called on the game thread; it may block until answered.
    std::function<bool(const ErrorReport&)> errorBox = {};
    // Folder that file names are relative to. Empty: the running executable's
    // folder, looked up at each opening, so that a renamed folder is followed.
    std::filesystem::path programFolder = {};
    // Called on the game thread before each read and write of file 1, so that
    // a test can slow the file down or act in the middle of an update.
    std::function<void()> fileAccess = {};
};

class HostConsole : public Console {
public:
    explicit HostConsole(ConsoleParts parts);
    ~HostConsole();  // closes file 1

    // A key went down (any key, Shift, Ctrl and Alt included): ends a key wait.
    void keyDown();
    // A key that leaves something in the queue (at most 15 are kept); while
    // the game waits for an answer, it is edited into the answer at once.
    void queueKey(Key key);
    // Both at once: what one typed key does.
    void pressKey(Key key) {
        keyDown();
        queueKey(key);
    }

    // Stops the game at its next wait, which then throws ConsoleStopped.
    void stop();
    bool stopping() const;

    ScreenView screen() const;
    // Copies the screen and marks the cells changed since the last call;
    // returns false when neither a cell nor the cursor changed.
    bool takeScreenChanges(ScreenView& view, std::bitset<screenCells>& changed);
    // Called on the game thread, without the lock, after the screen changed.
    void setScreenListener(std::function<void()> listener);

    // Waits until the game thread is blocked in readAnswer or waitKey with
    // nothing left to act on; false on timeout or once stopped. The window
    // waits so for the echo of a key; tests and the benchmark, for the game
    // to settle.
    bool waitUntilWaitingForInput(std::chrono::milliseconds timeout) const;

    // The random source's 24-bit state, for tests that predict draws.
    std::uint32_t randomState() const;
};

// The local time of day in seconds, rounded to a tick of 1/18.2 s, as a single.
double localClockSeconds();

// The folder of the running executable as it is now; nothing when it cannot
// be found, with the reason in `error`.
std::optional<std::filesystem::path> executableFolder(std::string& error);

// Runs `game` on a thread of its own; the thread ends quietly when the
// console stops. The destructor stops the console and joins.
class GameThread {
public:
    GameThread(HostConsole& console, std::function<void(Console&)> game);
    ~GameThread();
    GameThread(const GameThread&) = delete;
    GameThread& operator=(const GameThread&) = delete;

    // Stops the console and waits for the game to reach its next wait and end.
    void join();
    // The same, waiting at most `limit`; false if the game is still running.
    bool joinWithin(std::chrono::milliseconds limit);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dravik
