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
#include "tests/support/temp_folder.h"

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

// The text of any window of the program drawn in the font's cells, such as
// the error box: one string of characters a row.
using CellRows = std::vector<std::u32string>;
std::string rowText(const std::u32string& row);  // UTF-8, trailing blanks removed

// How the program is started.
struct Launch {
    // Run it as the unprivileged user nobody (uid and gid 65534) when the tests
    // run as root, so that file permissions bite; as the tests' user otherwise.
    bool unprivileged = false;
    // Puts files into the program's folder before it starts.
    std::function<void(const std::filesystem::path&)> prepare;
    // The largest file the program may write, in bytes (RLIMIT_FSIZE); none if 0.
    long fileSizeLimit = 0;
    // Variables set in the program's environment, over the tests' own.
    std::vector<std::pair<std::string, std::string>> environment = {};
};

// How a program that was to open no window ended.
struct Ended {
    std::optional<int> exitCode;  // nothing if it was still running at the deadline (then killed)
    std::string errorOutput;
};

// Runs `binary` with the environment changed as given (a variable without a
// value is removed) and waits at most `timeout` for it to end. With a
// `stopSignal`, sends it once the program takes its stop signals itself
// (from a signalfd).
Ended runToEnd(const std::filesystem::path& binary,
               const std::vector<std::pair<std::string, std::optional<std::string>>>& environment,
               Clock::duration timeout, int stopSignal = 0);

// A display name at which no X server listens.
std::string unusedDisplay();

// The process that window `w` says it belongs to (_NET_WM_PID), if it says.
std::optional<pid_t> windowPid(Display* display, XWindow w);

struct Tap {
    XKeySym key;
    std::vector<XKeySym> modifiers = {};  // held down around the key, e.g. XK_Control_L
};

// Ctrl+Break as a keyboard gives it: Pause with Ctrl held.
extern const Tap ctrlBreak;

class WindowProgram {
public:
    WindowProgram();
    ~WindowProgram();  // kills the program if it still runs; its folder goes after it
    WindowProgram(const WindowProgram&) = delete;
    WindowProgram& operator=(const WindowProgram&) = delete;

    bool connect(const std::string& display);
    // Copies `binary` into the program's folder and starts it there.
    bool start(const std::filesystem::path& binary, const Launch& launch = {});
    const std::filesystem::path& folder() const;  // empty until started

    // Waits for the program's 640x400 window titled "Untitled", mapped, and
    // gives it the keyboard (there is no window manager to do it).
    bool waitForWindow(Clock::duration timeout, std::string& problem);
    // Waits for a window of the program whose title starts with `prefix`.
    std::optional<XWindow> waitForTitle(std::string_view prefix, Clock::duration timeout);
    std::string title(XWindow w);
    bool exists(XWindow w);
    void focus(XWindow w);

    void focusWindow() { focus(window_); }
    XWindow mainWindow() const { return window_; }
    // The window that `w` is transient for (its dialog's owner), if any.
    std::optional<XWindow> transientFor(XWindow w);

    // The taps that type `text`: printable ASCII, \b, \t, \r and \x1b.
    std::vector<Tap> tapsFor(std::string_view text);
    void type(std::string_view text) { tapAll(tapsFor(text)); }
    void tap(const Tap& tap);
    void tapAll(const std::vector<Tap>& taps);
    void tapOn(XWindow w, const Tap& tap);  // with the keyboard given to `w` first
    // Puts `key` on a key code that has no keysym yet, as a layout with dead
    // keys or a Compose key has it; false when no key code is free.
    bool addKey(XKeySym key);

    std::optional<Screen> readScreen();
    // The cells of window `w`, as many as fit its size.
    std::optional<CellRows> readCells(XWindow w);
    // Reads the cells of window `w` until `wanted` holds for them, as a window
    // may be shown before it is drawn; the last cells read go to `last`.
    bool waitForCells(XWindow w, const std::function<bool(const CellRows&)>& wanted,
                      Clock::duration timeout, CellRows& last);
    // Resizes the program's window as another program may, and waits until
    // the X server has it at that size.
    bool resizeWindow(int width, int height, Clock::duration timeout);
    // Whether the window's pixel at (x, y) is black.
    std::optional<bool> blackAt(int x, int y);
    // Reads the screen until `wanted` holds for it; the last screen read goes
    // to `last` either way.
    bool waitForScreen(const std::function<bool(const Screen&)>& wanted, Clock::duration timeout,
                       Screen& last);

    // Waits for an error box of the program, answers it with Return (Yes) or
    // Escape (No) and waits for it to go, so that the next call meets the next
    // box; gives its title, nothing if no box came and went in time.
    std::optional<std::string> answerErrorBox(bool yes, Clock::duration timeout);

    void closeWindow();  // sends WM_DELETE_WINDOW, as a window manager would
    void closeWindow(XWindow w);
    void sendSignal(int signal);
    // The processes of the program's process group: itself while it runs, and
    // any process it started, even one that outlived it.
    std::vector<pid_t> processGroup() const;
    // A click of the left mouse button at (x, y) in window `w`.
    void clickAt(XWindow w, int x, int y);
    // The exit code once the program has ended (128 + signal when killed).
    std::optional<int> waitForExit(Clock::duration timeout);

private:
    std::optional<XWindow> findWindow(const std::function<bool(XWindow)>& wanted);
    std::optional<CellRows> decodeWindow(XWindow w, int width, int height,
                                         std::optional<std::pair<int, int>>* cursor);
    bool ours(XWindow w);
    void press(XKeySym key, bool down);

    Display* display_ = nullptr;
    std::optional<test::TempFolder> folder_;
    pid_t pid_ = -1;
    std::optional<int> exitCode_;
    XWindow window_ = 0;
};

}  // namespace dravik::windowtest
