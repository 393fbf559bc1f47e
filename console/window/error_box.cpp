/*
 * Passes an error report from the game thread to the main thread and back, and shows it as a small
 * SDL window of text cells with Yes and No buttons. ErrorBox is the handoff: ask() stores the
 * request under the mutex, calls the notifier and blocks on the condition variable until answer()
 * or cancel(), while the main thread fetches the request once with takeRequest() and replies
 * through answer(). ErrorBoxWindow builds a Layout of cells from the report, opens a hidden window
 * over the parent, draws into its SurfaceCanvas and then shows it; handle() turns the window's
 * events into the answer.
 */
#include "console/window/error_box.h"

#include <algorithm>
#include <string_view>
#include <utility>
#include <vector>

#include "console/utf8.h"
#include "console/window/key_map.h"

namespace dravik {

bool ErrorBox::ask(const ErrorReport& report) {
    std::unique_lock lock(mutex_);
    // Once cancelled, every later ask returns No without storing a request or calling the
    // notifier.
    if (cancelled_) return false;
    request_ = report;
    // A new request clears the taken flag and any earlier answer, so takeRequest() hands it out
    // once and the wait below sees only this request's answer.
    requestTaken_ = false;
    answer_.reset();
    // The notifier runs with the mutex held; a notifier that called takeRequest() or answer()
    // would block on this non-recursive mutex.
    if (notifier_) notifier_();
    // The predicate guards against spurious wake-ups: only an answer or cancel() ends the wait.
    answered_.wait(lock, [this] { return answer_.has_value() || cancelled_; });
    request_.reset();
    // When cancel() ends the wait, answer_ may be empty; cancelled_ is tested first so it is never
    // read then.
    return !cancelled_ && *answer_;
}

void ErrorBox::setRequestNotifier(std::function<void()> notifier) {
    std::lock_guard lock(mutex_);
    notifier_ = std::move(notifier);
    // A request stored before any notifier was set is announced as soon as one is, so it is not
    // missed.
    if (request_ && notifier_) notifier_();
}

std::optional<ErrorReport> ErrorBox::takeRequest() {
    std::lock_guard lock(mutex_);
    // Returns the request only the first time after ask() stored it; later calls give nothing
    // though the request stays pending.
    if (!request_ || requestTaken_ || cancelled_) return std::nullopt;
    requestTaken_ = true;
    return request_;
}

void ErrorBox::answer(bool yes) {
    {
        std::lock_guard lock(mutex_);
        // With no pending request the answer is dropped, so a late answer after ask() returned, or
        // before any request, changes nothing.
        if (!request_) return;
        answer_ = yes;
    }
    answered_.notify_all();
}

void ErrorBox::cancel() {
    {
        std::lock_guard lock(mutex_);
        // The flag is never cleared, so the box stays cancelled for good.
        cancelled_ = true;
    }
    answered_.notify_all();
}

std::string errorBoxTitle(const ErrorReport& report) {
    return "Unhandled Error #" + std::to_string(report.number);
}

namespace {

// Light grey on blue, like a text-mode dialog; the buttons in bright white.
constexpr std::uint8_t textAttribute = 0x17;
constexpr std::uint8_t buttonAttribute = 0x1F;
constexpr int margin = 2;  // blank columns on either side of the text
constexpr int narrowest = 32;
constexpr std::u32string_view yesButton = U"[ Yes ]", noButton = U"[ No ]";
constexpr int buttonGap = 3;

}  // namespace

// The box as rows of cells: "Line:" and the number, the message and
// "Continue?", then the two buttons, each row with a blank one around it.
struct ErrorBoxWindow::Layout {
    // Text lines are measured in code points. A 40-character message gives widest 40 and 44
    // columns; the buttons (7 + 6 + 3 = 16 columns) set the floor of widest, and the clamp keeps
    // the width between 32 and screenColumns.
    explicit Layout(const ErrorReport& report) {
        const std::vector<std::u32string> lines = {
            utf8::decode("Line: " + std::to_string(report.line)), utf8::decode(report.message),
            U"Continue?"};
        const int buttonsWidth = static_cast<int>(yesButton.size() + noButton.size()) + buttonGap;
        int widest = buttonsWidth;
        for (const auto& line : lines) widest = std::max(widest, static_cast<int>(line.size()));
        columns = std::clamp(widest + 2 * margin, narrowest, screenColumns);
        // Three text lines on rows 1 to 3, a blank row 4, the buttons on row 5 and a blank row 6
        // make 7 rows.
        rows = static_cast<int>(lines.size()) + 4;
        cells.assign(static_cast<std::size_t>(columns * rows), Cell{U' ', textAttribute});
        for (std::size_t n = 0; n < lines.size(); ++n)
            put(static_cast<int>(n) + 1, margin, lines[n], textAttribute);
        buttonRow = rows - 2;
        // With 32 columns Yes starts at (32 - 16) / 2 = 8 and No at 8 + 7 + 3 = 18.
        yesColumn = (columns - buttonsWidth) / 2;
        noColumn = yesColumn + static_cast<int>(yesButton.size()) + buttonGap;
        put(buttonRow, yesColumn, yesButton, buttonAttribute);
        put(buttonRow, noColumn, noButton, buttonAttribute);
    }

    void put(int row, int column, std::u32string_view text, std::uint8_t attr) {
        for (char32_t c : text) {
            // Text past the right edge is dropped, so a message longer than the clamped width is
            // cut off.
            if (column >= columns) return;
            cells[static_cast<std::size_t>(row * columns + column++)] = {c, attr};
        }
    }

    int columns = 0, rows = 0;
    std::vector<Cell> cells;
    int buttonRow = 0, yesColumn = 0, noColumn = 0;
};

std::unique_ptr<ErrorBoxWindow> ErrorBoxWindow::open(const ErrorReport& report, SDL_Window* parent,
                                                     std::string& error) {
    auto layout = std::make_unique<Layout>(report);
    const int width = layout->columns * glyphWidth, height = layout->rows * glyphHeight;
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    if (parent) {
        int parentX, parentY, parentWidth, parentHeight;
        SDL_GetWindowPosition(parent, &parentX, &parentY);
        SDL_GetWindowSize(parent, &parentWidth, &parentHeight);
        // Centred on the parent by its position and size; without a parent SDL centres the box on
        // the screen.
        x = parentX + (parentWidth - width) / 2;
        y = parentY + (parentHeight - height) / 2;
    }
    // The hint is set before the window is created, which is when SDL reads it.
    SDL_SetHint(SDL_HINT_X11_WINDOW_TYPE, "_NET_WM_WINDOW_TYPE_DIALOG");
    // Shown only once it is the main window's dialog and drawn: a window
    // manager reads what the window is as it is mapped.
    SDL_Window* window = SDL_CreateWindow(errorBoxTitle(report).c_str(), x, y, width, height,
                                          SDL_WINDOW_HIDDEN | SDL_WINDOW_SKIP_TASKBAR);
    if (!window) {
        error = SDL_GetError();
        return nullptr;
    }
    // From here the box owns the window, so the early return below destroys it through the
    // destructor.
    std::unique_ptr<ErrorBoxWindow> box(new ErrorBoxWindow(window, std::move(layout)));
    if (parent) SDL_SetWindowModalFor(window, parent);
    if (!box->canvas_.attach()) {
        error = SDL_GetError();
        return nullptr;
    }
    box->draw();
    SDL_ShowWindow(window);
    // A window manager gives a new dialog the keyboard; without one, ask for it.
    SDL_SetWindowInputFocus(window);
    return box;
}

ErrorBoxWindow::ErrorBoxWindow(SDL_Window* window, std::unique_ptr<Layout> layout)
    : window_(window),
      layout_(std::move(layout)),
      canvas_(window, layout_->columns, layout_->rows) {}

ErrorBoxWindow::~ErrorBoxWindow() { SDL_DestroyWindow(window_); }

void ErrorBoxWindow::draw() {
    // Every cell is drawn; after attach() the present below shows the whole window.
    for (int row = 0; row < layout_->rows; ++row)
        for (int column = 0; column < layout_->columns; ++column)
            canvas_.draw(
                row, column,
                layout_->cells[static_cast<std::size_t>(row * layout_->columns + column)]);
    canvas_.present();
}

std::optional<bool> ErrorBoxWindow::buttonAt(int x, int y) const {
    // Pixels map to cells by integer division; only the button row counts, and a column inside
    // either button's text picks that button.
    if (y / glyphHeight != layout_->buttonRow) return std::nullopt;
    const int column = x / glyphWidth;
    auto within = [column](int from, std::u32string_view button) {
        return column >= from && column < from + static_cast<int>(button.size());
    };
    if (within(layout_->yesColumn, yesButton)) return true;
    if (within(layout_->noColumn, noButton)) return false;
    return std::nullopt;
}

std::optional<bool> ErrorBoxWindow::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN: return boxAnswerFor(event.key.keysym);
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT)
                pressed_ = buttonAt(event.button.x, event.button.y);
            return std::nullopt;
        case SDL_MOUSEBUTTONUP: {
            if (event.button.button != SDL_BUTTON_LEFT) return std::nullopt;
            const auto released = buttonAt(event.button.x, event.button.y);
            const auto pressed = std::exchange(pressed_, std::nullopt);
            // Answers only when the release lands on the same button as the press, so sliding off
            // a button before releasing gives no answer.
            if (released && released == pressed) return released;
            return std::nullopt;
        }
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_CLOSE: return false;
                case SDL_WINDOWEVENT_EXPOSED:
                    // An uncovered window is shown whole from the pixels already in the surface,
                    // without drawing the cells again.
                    canvas_.showWhole();
                    canvas_.present();
                    break;
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    // A resize brings a new surface that attach() clears to black, so every cell
                    // is drawn again; if attaching fails nothing is drawn.
                    if (canvas_.attach()) draw();
                    break;
                default: break;
            }
            return std::nullopt;
        default: return std::nullopt;
    }
}

}  // namespace dravik
