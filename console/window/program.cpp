#include "console/window/program.h"

#include <cstdio>
#include <string>

#include "console/window/error_box.h"
#include "console/window/window.h"

namespace dravik {

int runInWindow(std::function<void(Console&)> game) {
    ErrorBox errorBox;
    HostConsole console({
        .clock = localClockSeconds,
        .errorBox = [&errorBox](const ErrorReport& report) { return errorBox.ask(report); },
        .programFolder = executableFolder(),
    });
    Window window(console, errorBox);
    // SDL starts before the game's thread: while the process has one thread,
    // the C library reads files without locking, and Xlib reads the locale's
    // compose table a character at a time as SDL starts.
    std::string error;
    if (!window.open(error)) {
        std::fprintf(stderr, "dravik2: cannot open the window: %s\n", error.c_str());
        return 1;
    }
    // Made after the window, so that SDL outlives the thread: it pushes window
    // events until it is joined.
    GameThread gameThread(console, std::move(game));
    window.run();
    gameThread.join();
    return 0;
}

}  // namespace dravik
