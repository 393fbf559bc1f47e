#include "console/window/program.h"

#include <cstdio>
#include <string>

#include "console/window/error_box.h"
#include "console/window/window.h"

namespace dravik {

int runInWindow(std::function<void(Console&)> game) {
    ErrorBox errorBox;
    Console console({
        .clock = localClockSeconds,
        .errorBox = [&errorBox](const ErrorReport& report) { return errorBox.ask(report); },
        .programFolder = executableFolder(),
    });
    // Declared before the game's thread so that SDL outlives it: the thread
    // pushes window events until it is joined.
    Window window(console, errorBox);
    GameThread gameThread(console, std::move(game));

    std::string error;
    if (!window.open(error)) {
        std::fprintf(stderr, "dravik2: cannot open the window: %s\n", error.c_str());
        errorBox.cancel();
        gameThread.join();
        return 1;
    }
    window.run();
    gameThread.join();
    return 0;
}

}  // namespace dravik
