// The error box: the game thread asks and waits; the main thread shows the box
// as a small window of the program's own, in its one event loop, and answers.
#pragma once

#include <SDL.h>

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "console/host.h"
#include "console/window/renderer.h"

namespace dravik {

class ErrorBox {
public:
    // Game thread: hands the report to the main thread and waits for the answer.
    // True for Yes; false for No, and at once when the program is stopping.
    bool ask(const ErrorReport& report);

    // Main thread: called (under the box's lock) whenever a request arrives.
    void setRequestNotifier(std::function<void()> notifier);
    // Main thread: the waiting request, if any; it stays pending until answered.
    std::optional<ErrorReport> takeRequest();
    void answer(bool yes);
    // The program is stopping: the waiting request and every later one get No.
    void cancel();

private:
    std::mutex mutex_;
    std::condition_variable answered_;
    std::function<void()> notifier_;
    std::optional<ErrorReport> request_;
    bool requestTaken_ = false;
    std::optional<bool> answer_;
    bool cancelled_ = false;
};

std::string errorBoxTitle(const ErrorReport& report);

// The box on screen: a top-level window titled "Unhandled Error #" and the
// number, modal to the main window, drawn in the text screen's font.
class ErrorBoxWindow {
public:
    // Opens the box over `parent`; nothing, with SDL's reason, when it cannot.
    static std::unique_ptr<ErrorBoxWindow> open(const ErrorReport& report, SDL_Window* parent,
                                                std::string& error);
    ~ErrorBoxWindow();
    ErrorBoxWindow(const ErrorBoxWindow&) = delete;
    ErrorBoxWindow& operator=(const ErrorBoxWindow&) = delete;

    Uint32 id() const { return SDL_GetWindowID(window_); }
    // Takes one of the box's own events; gives the answer once there is one:
    // a key, a click on a button, or closing the box, which is No.
    std::optional<bool> handle(const SDL_Event& event);

private:
    struct Layout;
    ErrorBoxWindow(SDL_Window* window, std::unique_ptr<Layout> layout);
    void draw();
    std::optional<bool> buttonAt(int x, int y) const;

    SDL_Window* window_;
    std::unique_ptr<Layout> layout_;
    SurfaceCanvas canvas_;
    std::optional<bool> pressed_;  // the button the mouse went down on
};

}  // namespace dravik
