// The program's window: shows the console's text screen, turns SDL's key
// events into console keys, shows the error box and stops the program.
// Everything here runs on the main thread.
#pragma once

#include <memory>
#include <string>

#include "console/host.h"

namespace dravik {

class ErrorBox;

class Window {
public:
    // Make it before starting other threads: it may set an environment
    // variable that SDL's start reads.
    Window(HostConsole& console, ErrorBox& errorBox);
    ~Window();  // closes the window and shuts SDL down
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL's video and opens the window; false with a reason on failure.
    bool open(std::string& error);
    // The event loop, run once the game's thread has started. Returns once the
    // window is closed, Ctrl+Break is pressed or the error box is answered No;
    // by then the console is stopped and every error box request answered No.
    void run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dravik
