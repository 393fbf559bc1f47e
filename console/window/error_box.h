// The error box: the game thread asks, the window's main thread shows the box
// and answers.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>

#include "console/host.h"

struct SDL_Window;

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
std::string errorBoxText(const ErrorReport& report);

// Shows the box as an SDL message box: 1 for Yes, 0 for No, -1 when no box
// can be shown on this display.
int showErrorBox(SDL_Window* parent, const ErrorReport& report);

}  // namespace dravik
