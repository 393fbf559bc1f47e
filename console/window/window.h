// The program's window and its event loop: shows the console's text screen,
// hands the keys to the console, shows the error box and ends the program.
// Everything here runs on the main thread.
#pragma once

#include <signal.h>

#include <memory>
#include <string>

#include "console/host.h"

namespace dravik {

class ErrorBox;

// SIGTERM, SIGINT and SIGHUP: they end the program as closing the window
// does. The program blocks them in every thread before it starts any, and
// the window's loop takes them as they come.
sigset_t stopSignals();

class Window {
public:
    // Make it before starting other threads: it may set an environment
    // variable that SDL's start reads.
    Window(HostConsole& console, ErrorBox& errorBox);
    ~Window();  // closes the windows
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    // Starts SDL's video and opens the window; false with a reason on failure.
    // Unless SDL_VIDEODRIVER says otherwise, only a driver that shows a window
    // on a desktop will do: X11, or Wayland in a Wayland session.
    bool open(std::string& error);
    // The event loop, run once the game's thread has started. Returns once the
    // window is closed, Ctrl+Break is pressed, a stop signal comes or the error
    // box is answered No; by then the console is stopped and every error box
    // request answered No.
    void run();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace dravik
