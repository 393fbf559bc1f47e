// Drives the real program in its window on an X display: starts a copy of
// the binary in a fresh folder, finds its window, types with XTest, reads the
// window's pixels back into text with the program's own font, closes it.
#pragma once

#include <sys/types.h>

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "console/screen_types.h"

using Display = struct _XDisplay;
using XWindow = unsigned long;
using XKeySym = unsigned long;

namespace dravik::windowtest {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// An Xvfb of our own, on a display number it picks itself; killed when this
// object goes.
class VirtualDisplay {
public:
    explicit VirtualDisplay(std::vector<std::string> extraArguments = {});
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    const std::string& name() const { return name_; }  // ":N", empty if it did not start

private:
    pid_t pid_ = -1;
    std::string name_;
};

// The display tests use: $DISPLAY when set, else an Xvfb started once for this
// test process.
std::string defaultDisplay();

// The text screen as the window shows it.
struct Screen {
    std::array<std::u32string, screenRows> cells;  // 80 characters a row
    std::optional<std::pair<int, int>> cursor;     // row, column while shown

    std::string row(int r) const;   // UTF-8, all 80 columns
    std::string text(int r) const;  // UTF-8, trailing blanks removed
    // The first row holding `part`, with its column in characters; -1, -1 if none.
    std::pair<int, int> find(std::string_view part) const;
    std::string dump() const;  // every row, for failure messages
};

// How the program is started.
struct Launch {
    // Run it as the unprivileged user nobody (uid and gid 65534) when the tests
    // run as root, so that file permissions bite; as the tests' user otherwise.
    bool unprivileged = false;
    // Puts files into the program's folder before it starts.
    std::function<void(const std::filesystem::path&)> prepare;
};

struct Tap {
    XKeySym key;
    std::vector<XKeySym> modifiers = {};  // held down around the key, e.g. XK_Control_L
};

class WindowProgram {
public:
    WindowProgram();
    ~WindowProgram();  // kills the program if it still runs, removes its folder
    WindowProgram(const WindowProgram&) = delete;
    WindowProgram& operator=(const WindowProgram&) = delete;

    bool connect(const std::string& display);
    // Copies `binary` into the program's folder and starts it there.
    bool start(const std::filesystem::path& binary, const Launch& launch = {});
    const std::filesystem::path& folder() const { return folder_; }

    // Waits for the program's 640x400 window titled "Untitled", mapped, and
    // gives it the keyboard (there is no window manager to do it).
    bool waitForWindow(Clock::duration timeout, std::string& problem);
    // Waits for a window of the program whose title starts with `prefix`.
    std::optional<XWindow> waitForTitle(std::string_view prefix, Clock::duration timeout);
    std::string title(XWindow w);
    bool exists(XWindow w);
    void focus(XWindow w);

    void focusWindow() { focus(window_); }

    // The taps that type `text`: printable ASCII, \b, \t, \r and \x1b.
    std::vector<Tap> tapsFor(std::string_view text);
    void type(std::string_view text) { tapAll(tapsFor(text)); }
    void tap(const Tap& tap);
    void tapAll(const std::vector<Tap>& taps);
    void tapOn(XWindow w, const Tap& tap);  // with the keyboard given to `w` first

    std::optional<Screen> readScreen();
    // Reads the screen until `wanted` holds for it; the last screen read goes
    // to `last` either way.
    bool waitForScreen(const std::function<bool(const Screen&)>& wanted, Clock::duration timeout, Screen& last);

    // Waits for an error box of the program, answers it with Return (Yes) or
    // Escape (No) and waits for it to go, so that the next call meets the next
    // box; gives its title, nothing if no box came and went in time.
    std::optional<std::string> answerErrorBox(bool yes, Clock::duration timeout);

    void closeWindow();  // sends WM_DELETE_WINDOW, as a window manager would
    // The exit code once the program has ended (128 + signal when killed).
    std::optional<int> waitForExit(Clock::duration timeout);

private:
    std::optional<XWindow> findWindow(const std::function<bool(XWindow)>& wanted);
    bool ours(XWindow w);
    void press(XKeySym key, bool down);

    Display* display_ = nullptr;
    std::filesystem::path folder_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    XWindow window_ = 0;
};

}  // namespace dravik::windowtest
