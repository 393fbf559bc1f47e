#include "console/window/error_box.h"

#include <SDL.h>

namespace dravik {

bool ErrorBox::ask(const ErrorReport& report) {
    std::unique_lock lock(mutex_);
    if (cancelled_) return false;
    request_ = report;
    requestTaken_ = false;
    answer_.reset();
    if (notifier_) notifier_();
    answered_.wait(lock, [this] { return answer_.has_value() || cancelled_; });
    request_.reset();
    return !cancelled_ && *answer_;
}

void ErrorBox::setRequestNotifier(std::function<void()> notifier) {
    std::lock_guard lock(mutex_);
    notifier_ = std::move(notifier);
    if (request_ && notifier_) notifier_();
}

std::optional<ErrorReport> ErrorBox::takeRequest() {
    std::lock_guard lock(mutex_);
    if (!request_ || requestTaken_ || cancelled_) return std::nullopt;
    requestTaken_ = true;
    return request_;
}

void ErrorBox::answer(bool yes) {
    {
        std::lock_guard lock(mutex_);
        if (!request_) return;
        answer_ = yes;
    }
    answered_.notify_all();
}

void ErrorBox::cancel() {
    {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
    }
    answered_.notify_all();
}

std::string errorBoxTitle(const ErrorReport& report) {
    return "Unhandled Error #" + std::to_string(report.number);
}

std::string errorBoxText(const ErrorReport& report) {
    return "Line: " + std::to_string(report.line) + "\n" + report.message + "\nContinue?";
}

int showErrorBox(SDL_Window* parent, const ErrorReport& report) {
    const SDL_MessageBoxButtonData buttons[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
    };
    const std::string title = errorBoxTitle(report);
    const std::string text = errorBoxText(report);
    const SDL_MessageBoxData box = {
        SDL_MESSAGEBOX_ERROR, parent, title.c_str(), text.c_str(), SDL_arraysize(buttons), buttons, nullptr,
    };
    int pressed = -1;
    if (SDL_ShowMessageBox(&box, &pressed) < 0) return -1;
    // Closing the box without a button leaves -1: that is no Yes.
    return pressed == 1 ? 1 : 0;
}

}  // namespace dravik
