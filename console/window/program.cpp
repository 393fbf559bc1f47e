#include "console/window/program.h"

#include <pthread.h>
#include <signal.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/window/error_box.h"
#include "console/window/window.h"

namespace dravik {
namespace {

// Once stopped, the game ends at its next wait, within microseconds of
// finishing the step under way. Only a game that has hung takes this long.
constexpr std::chrono::seconds stopLimit{10};

}  // namespace

int runInWindow(std::function<void(Console&)> game) {
    // Before any thread starts, so that every thread inherits the mask and
    // only the window's loop takes the stop signals.
    const sigset_t signals = stopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    // A write past a file-size limit fails like any other write: box 75.
    signal(SIGXFSZ, SIG_IGN);

    std::string error;
    if (!executableFolder(error)) {
        std::fprintf(stderr, "dravik2: cannot find the program's folder: %s\n", error.c_str());
        return 1;
    }
    ErrorBox errorBox;
    HostConsole console({
        .clock = localClockSeconds,
        .errorBox = [&errorBox](const ErrorReport& report) { return errorBox.ask(report); },
        // Looked up at each opening, so that a renamed folder is followed.
        .programFolder = {},
    });
    Window window(console, errorBox);
    // SDL starts before the game's thread: while the process has one thread,
    // the C library reads files without locking, and Xlib reads the locale's
    // compose table a character at a time as SDL starts.
    if (!window.open(error)) {
        std::fprintf(stderr, "dravik2: cannot open the window: %s\n", error.c_str());
        return 1;
    }
    GameThread gameThread(console, std::move(game));
    window.run();
    // The game finishes the step under way (a high-score update included)
    // before the console closes file 1 and the program ends.
    if (!gameThread.joinWithin(stopLimit)) {
        std::fprintf(stderr, "dravik2: the game did not stop; ending it\n");
        std::_Exit(0);
    }
    return 0;
}

}  // namespace dravik
