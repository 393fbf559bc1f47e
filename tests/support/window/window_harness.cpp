/*
 * Runs a windowed program under an X server for tests and reads its window back as text.
 * VirtualDisplay starts Xvfb and learns its display number through a pipe, and defaultDisplay
 * falls back to it. WindowProgram must connect to a display before start; start copies the binary
 * into a fresh folder and forks it. waitForWindow then finds the main window by title and process,
 * and fakes keys and clicks through XTEST. The window image is decoded cell by cell into
 * characters by matching each glyph bitmap against the font tables. Every wait is a poll through
 * waitFor against a deadline, and runToEnd runs a binary with no window through to its exit.
 */
#include "tests/support/window/window_harness.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <thread>

#include "console/utf8.h"
#include "console/window/font.h"
#include "tests/support/deadline.h"

namespace dravik::windowtest {
namespace {

// The sleep between polls in waitFor, so a condition that becomes true is noticed within a few
// milliseconds.
constexpr auto pollInterval = 5ms;

// A window may vanish between finding it and asking about it.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

// Each glyph bitmap back to its character; where several characters share a
// glyph, the lowest code point stands for them all (' ' for U+00A0, 'A' for
// the Greek capital alpha).
const std::map<Glyph, char32_t>& characterOfGlyph() {
    // Built once, on first use, as a function-local static. emplace keeps the first entry for a
    // bitmap, so a later mapping of the same glyph never replaces it. Code points below 0x20 never
    // enter the table.
    static const std::map<Glyph, char32_t> table = [] {
        std::map<Glyph, char32_t> t;
        for (const FontMapping& m : fontMappings())
            if (m.codePoint >= 0x20) t.emplace(fontGlyphs()[m.glyph], m.codePoint);
        // The missing-glyph bitmap reads as U+FFFD unless a printable mapping already uses the
        // same bitmap, since emplace does not overwrite.
        t.emplace(missingGlyph(), U'\uFFFD');
        return t;
    }();
    return table;
}

// nullopt means no character draws this bitmap; decodeCell then tries the form with the cursor
// lines flipped.
std::optional<char32_t> characterOf(const Glyph& glyph) {
    const auto& table = characterOfGlyph();
    const auto it = table.find(glyph);
    if (it == table.end()) return std::nullopt;
    return it->second;
}

// brightness sums the channels, from 0 for black to 765 for white, and serves only to tell which
// of two colours is darker.
struct Rgb {
    unsigned r, g, b;
    friend bool operator==(const Rgb&, const Rgb&) = default;
    unsigned brightness() const { return r + g + b; }
};

// Scales each channel to 0..255 from the image's masks. The field is shifted down to the mask's
// lowest set bit, and the field's maximum maps to 255. For example, mask 0xFF0000 with field 0x80
// gives 128*255/255 = 128, and a 5-bit mask 0xF800 with field 31 gives 255.
Rgb rgbOf(const XImage& image, unsigned long pixel) {
    auto channel = [pixel](unsigned long mask) {
        // A visual without this channel reads it as 0.
        if (mask == 0) return 0u;
        const unsigned long value = (pixel & mask) >> std::countr_zero(mask);
        const unsigned long top = mask >> std::countr_zero(mask);
        return static_cast<unsigned>(value * 255 / top);
    };
    return {channel(image.red_mask), channel(image.green_mask), channel(image.blue_mask)};
}

// One cell: the darker of its two colours is the background; a cell that reads
// as no glyph but does with its two bottom lines inverted holds the cursor.
char32_t decodeCell(XImage& image, int row, int column, bool& cursorHere) {
    // Row-major copy of the cell's glyphWidth by glyphHeight pixels, at (column*glyphWidth,
    // row*glyphHeight) in the image.
    std::array<Rgb, glyphWidth * glyphHeight> pixels;
    for (int y = 0; y < glyphHeight; ++y)
        for (int x = 0; x < glyphWidth; ++x)
            pixels[y * glyphWidth + x] =
                rgbOf(image, XGetPixel(&image, column * glyphWidth + x, row * glyphHeight + y));
    const Rgb first = pixels[0];
    const auto other =
        std::find_if(pixels.begin(), pixels.end(), [&](const Rgb& p) { return !(p == first); });
    // A cell that is entirely one colour, whatever the colour, reads as a space.
    if (other == pixels.end()) return U' ';
    const Rgb second = *other;
    // Three or more colours cannot be one glyph in a foreground and a background, so the cell
    // reads as U+FFFD.
    if (std::any_of(pixels.begin(), pixels.end(),
                    [&](const Rgb& p) { return !(p == first) && !(p == second); }))
        return U'\uFFFD';
    // A tie goes to the top-left pixel's colour; for example, black (0) beats grey 128,128,128
    // (384).
    const Rgb background = first.brightness() <= second.brightness() ? first : second;
    // Each bitmap row is one byte with the leftmost pixel in the high bit: a foreground pixel at x
    // = 2 sets 0x20.
    Glyph glyph{};
    for (int y = 0; y < glyphHeight; ++y)
        for (int x = 0; x < glyphWidth; ++x)
            if (!(pixels[y * glyphWidth + x] == background))
                glyph[y] |= static_cast<std::uint8_t>(0x80 >> x);
    if (auto c = characterOf(glyph)) return *c;
    // XOR with 0xFF flips all eight pixels of each row from cursorFirstLine down. A match found
    // only after the flip marks this cell as the cursor's.
    for (int y = cursorFirstLine; y < glyphHeight; ++y) glyph[y] ^= 0xFF;
    if (auto c = characterOf(glyph)) {
        cursorHere = true;
        return *c;
    }
    return U'\uFFFD';
}

// Asks for up to 1024 32-bit units of the property. The value is kept only if it came back in the
// requested type with 8-bit format; otherwise the result is empty, which title treats as absent.
std::string propertyText(Display* d, XWindow w, Atom property, Atom type) {
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string out;
    if (XGetWindowProperty(d, w, property, 0, 1024, False, type, &actualType, &format, &count,
                           &after, &data) == Success &&
        data) {
        if (actualType == type && format == 8) out.assign(reinterpret_cast<char*>(data), count);
        XFree(data);
    }
    return out;
}

// done is checked before each sleep, so it runs at least once even with a past deadline. waitFor
// returns nothing, so callers capture the outcome inside done.
void waitFor(Clock::time_point deadline, const std::function<bool()>& done) {
    while (!done() && Clock::now() < deadline) std::this_thread::sleep_for(pollInterval);
}

}  // namespace

// name_ is set only when a complete line with the display number arrives. If fork fails, pid_ is
// negative and the read loop is skipped. If Xvfb fails or is slow, name_ is left as it was.
VirtualDisplay::VirtualDisplay(std::vector<std::string> extraArguments) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
        // Kills Xvfb if the test process dies without running the destructor.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        // Xvfb's own output goes to /dev/null so it does not mix with the test output.
        const int devNull = open("/dev/null", O_WRONLY);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        // -displayfd lets Xvfb choose a free display and write its number to the write end, which
        // stays open across exec. -noreset stops the server from resetting when its last client
        // leaves.
        std::vector<std::string> args = {"Xvfb",      "-displayfd", std::to_string(fds[1]),
                                         "-screen",   "0",          "1024x768x24",
                                         "-nolisten", "tcp",        "-noreset"};
        args.insert(args.end(), extraArguments.begin(), extraArguments.end());
        std::vector<char*> argv;
        // argv points into the strings of args, so args must outlive execvp.
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execvp("Xvfb", argv.data());
        // Reached only when execvp fails, for example when Xvfb is not on PATH.
        _exit(127);
    }
    // Closing the parent's copy of the write end lets read return 0 once Xvfb closes its end or
    // exits.
    close(fds[1]);
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    const auto deadline = Clock::now() + 20s;
    pollfd p{fds[0], POLLIN, 0};
    // Reads until a newline arrives or 20 seconds pass, polling in 100 ms slices so the deadline
    // is checked. If Xvfb writes "99\n", name_ becomes ":99".
    while (pid_ > 0 && Clock::now() < deadline && number.find('\n') == std::string::npos) {
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[32];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        // 0 here means Xvfb closed the pipe, or exited, before writing a whole line.
        if (n <= 0) break;
        number.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    if (const auto end = number.find('\n'); end != std::string::npos) {
        number.resize(end);
        name_ = ':';
        name_ += number;
    }
}

// SIGTERM followed by a blocking waitpid reaps Xvfb, so no server or zombie outlives the object.
VirtualDisplay::~VirtualDisplay() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    waitpid(pid_, nullptr, 0);
}

// A non-empty inherited DISPLAY wins. Otherwise the first call starts one Xvfb, held in a
// function-local static that every later call shares until the process ends.
std::string defaultDisplay() {
    if (const char* d = std::getenv("DISPLAY"); d && *d) return d;
    static VirtualDisplay own;
    return own.name();
}

// Unlike text, keeps trailing blanks, so every cell has its place in the string.
std::string Screen::row(int r) const {
    std::string out;
    for (char32_t c : cells[r]) utf8::append(out, c);
    return out;
}

std::string Screen::text(int r) const { return rowText(cells[r]); }

// Searches the rows top-down without trimming, then turns the byte offset into a character column
// by counting bytes that are not UTF-8 continuation bytes (10xxxxxx). Searching "é>" for ">" gives
// byte 2 and column 1. The first match wins, and {-1, -1} means not found.
std::pair<int, int> Screen::find(std::string_view part) const {
    for (int r = 0; r < screenRows; ++r) {
        const std::string line = row(r);
        const auto at = line.find(part);
        if (at == std::string::npos) continue;
        int column = 0;  // characters before `at`, counting UTF-8 lead bytes
        for (std::size_t i = 0; i < at; ++i)
            column += (static_cast<unsigned char>(line[i]) & 0xC0) != 0x80;
        return {r, column};
    }
    return {-1, -1};
}

// One line per row, prefixed with its number and trimmed, followed by the cursor as row,column,
// for failure messages.
std::string Screen::dump() const {
    std::string out;
    for (int r = 0; r < screenRows; ++r) out += std::to_string(r) + "|" + text(r) + "\n";
    if (cursor)
        out += "cursor at " + std::to_string(cursor->first) + "," +
               std::to_string(cursor->second) + "\n";
    else
        out += "no cursor shown\n";
    return out;
}

// Trims only U+0020. On an all-blank row, find_last_not_of gives npos, and npos + 1 wraps to 0, so
// everything is erased.
std::string rowText(const std::u32string& row) {
    std::u32string line = row;
    line.erase(line.find_last_not_of(U' ') + 1);
    std::string out;
    for (char32_t c : line) utf8::append(out, c);
    return out;
}

namespace {

// Whether process `pid` has a signalfd open: it then takes its stop signals
// itself. (Its signal mask alone does not tell: a sanitizer's runtime may
// block signals for a while as it starts.)
bool hasSignalFd(pid_t pid) {
    // Errors go into error codes instead of being thrown. A process that is gone, or whose fd
    // folder cannot be read, counts as having no signalfd, and an fd that closes during the scan
    // reads as an empty path.
    std::error_code error;
    const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
    for (const auto& fd : std::filesystem::directory_iterator(fds, error)) {
        std::error_code unreadable;
        if (std::filesystem::read_symlink(fd.path(), unreadable) == "anon_inode:[signalfd]")
            return true;
    }
    return false;
}

}  // namespace

// Runs binary with no arguments and the given environment changes, where a nullopt value unsets
// the name. It collects standard error and returns the exit code, or 128 plus the signal number
// when a signal ended the program. When stopSignal is nonzero, it waits for a signalfd before
// sending the signal, and sends it even if that wait times out. A program not reaped by the
// deadline is killed, and exitCode keeps the value a default-constructed Ended has.
Ended runToEnd(const std::filesystem::path& binary,
               const std::vector<std::pair<std::string, std::optional<std::string>>>& environment,
               Clock::duration timeout, int stopSignal) {
    Ended ended;
    int fds[2];
    // A failed pipe returns at once, before anything is started.
    if (pipe(fds) != 0) return ended;
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        close(fds[0]);
        // Only standard error is captured; standard output stays inherited.
        dup2(fds[1], STDERR_FILENO);
        for (const auto& [name, value] : environment) {
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        }
        execl(binary.c_str(), binary.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Without closing the parent's write end, read would never see end of file.
    close(fds[1]);
    const auto deadline = Clock::now() + timeout;
    if (stopSignal) {
        waitFor(deadline, [&] { return hasSignalFd(pid); });
        kill(pid, stopSignal);
    }
    pollfd p{fds[0], POLLIN, 0};
    // Polls in 10 ms slices so that a program holding the pipe open without writing cannot keep
    // the loop past the deadline. Output after the deadline is not collected.
    while (Clock::now() < deadline) {
        if (poll(&p, 1, 10) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n <= 0) break;  // the program's end closes its side
        ended.errorOutput.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    int status = 0;
    bool reaped = false;
    // The assignment inside the lambda records whether waitpid reaped the child, since waitFor
    // reports nothing and a reaped child cannot be waited for again.
    waitFor(deadline, [&] { return reaped = waitpid(pid, &status, WNOHANG) == pid; });
    if (!reaped) {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return ended;
    }
    // For example, exit(3) gives 3, and death by SIGTERM (15) gives 143.
    ended.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    return ended;
}

// Pause with left Control held: tap presses Control first and releases it last.
const Tap ctrlBreak{XK_Pause, {XK_Control_L}};

// Tries :50 upward and returns the first number that has neither a socket nor a lock file under
// /tmp. It only checks; it reserves nothing.
std::string unusedDisplay() {
    for (int number = 50;; ++number) {
        const std::string n = std::to_string(number);
        if (!std::filesystem::exists("/tmp/.X11-unix/X" + n) &&
            !std::filesystem::exists("/tmp/.X" + n + "-lock"))
            return ":" + n;
    }
}

// Reads one CARDINAL of _NET_WM_PID. Xlib returns format-32 data as C longs, hence the unsigned
// long read. A failed request, a missing property or any other shape gives nullopt.
std::optional<pid_t> windowPid(Display* display, XWindow w) {
    const Atom pidAtom = XInternAtom(display, "_NET_WM_PID", False);
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, w, pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) != Success ||
        !data)
        return std::nullopt;
    std::optional<pid_t> pid;
    if (count == 1 && format == 32)
        pid = static_cast<pid_t>(*reinterpret_cast<unsigned long*>(data));
    XFree(data);
    return pid;
}

WindowProgram::WindowProgram() = default;

// A program already reaped by waitForExit (exitCode_ set) is left alone. Otherwise it is killed
// and reaped, so no child outlives the object.
WindowProgram::~WindowProgram() {
    if (pid_ > 0 && !exitCode_) {
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
    if (display_) XCloseDisplay(display_);
}

// An empty path until start has created folder_.
const std::filesystem::path& WindowProgram::folder() const {
    static const std::filesystem::path none;
    return folder_ ? folder_->path() : none;
}

// Must come before start and any other X call, all of which use display_. Installs the
// process-wide handler so errors about vanished windows do not end the process, and retries
// opening until test::deadline. Requires XTEST, which press, tap and clickAt depend on.
bool WindowProgram::connect(const std::string& display) {
    if (display.empty()) return false;
    XSetErrorHandler(ignoreXErrors);
    // An X server resets when its last client leaves, as it does between two
    // tests, and refuses connections meanwhile.
    waitFor(Clock::now() + test::deadline,
            [&] { return (display_ = XOpenDisplay(display.c_str())) != nullptr; });
    if (!display_) return false;
    int event, error, major, minor;
    return XTestQueryExtension(display_, &event, &error, &major, &minor);
}

// Runs a copy of the binary with a fresh folder as its working directory, after prepare has had
// the chance to fill that folder. Returns true once fork succeeds. A setup or exec failure in the
// child shows up later, as exit code 124 to 127 from waitForExit.
bool WindowProgram::start(const std::filesystem::path& binary, const Launch& launch) {
    if (!display_) return false;
    const std::filesystem::path& folder = folder_.emplace("dravik2-window").path();
    const auto copy = folder / binary.filename();
    std::error_code error;
    std::filesystem::copy_file(binary, copy, error);
    if (error) return false;
    // The user changes only when both asked for and running as root; a non-root run ignores
    // unprivileged.
    const bool dropRoot = launch.unprivileged && geteuid() == 0;
    using std::filesystem::perms;
    // The folder stays ours: the other user may enter it and run the copy, not write there.
    constexpr perms othersMayRun = perms::owner_all | perms::group_read | perms::group_exec |
                                   perms::others_read | perms::others_exec;
    // Without a change of user, owner_all is enough because the child stays this user. A failed
    // change on either path aborts the start.
    std::filesystem::permissions(copy, dropRoot ? othersMayRun : perms::owner_all, error);
    if (dropRoot && !error) std::filesystem::permissions(folder, othersMayRun, error);
    if (error) return false;
    if (launch.prepare) launch.prepare(folder);
    // Taken from the open connection before fork, so the child uses the same server as the
    // harness.
    const std::string displayName = DisplayString(display_);
    pid_ = fork();
    if (pid_ < 0) return false;
    if (pid_ == 0) {
        if (dropRoot) {
            constexpr uid_t nobody = 65534;
            // setgroups comes first, and the gid before the uid, because once the uid is nobody
            // the process can no longer change its groups or gid.
            if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
                setresuid(nobody, nobody, nobody) != 0)
                _exit(125);
        }
        // Set after the change of user, which clears it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        // Soft and hard RLIMIT_FSIZE are both set to fileSizeLimit bytes. Writing past the limit
        // raises SIGXFSZ, which ends the program by default.
        if (launch.fileSizeLimit > 0) {
            const rlimit limit{static_cast<rlim_t>(launch.fileSizeLimit),
                               static_cast<rlim_t>(launch.fileSizeLimit)};
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(124);
        }
        // launch.environment is applied after DISPLAY, so an entry named DISPLAY overrides it.
        setenv("DISPLAY", displayName.c_str(), 1);
        for (const auto& [name, value] : launch.environment)
            setenv(name.c_str(), value.c_str(), 1);
        setpgid(0, 0);  // so that any process it starts can be found, even once orphaned
        if (chdir(folder.c_str()) != 0) _exit(126);
        execl(copy.c_str(), copy.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    return true;
}

// Compares the window's _NET_WM_PID with the forked child's pid.
bool WindowProgram::ours(XWindow w) {
    const std::optional<pid_t> pid = windowPid(display_, w);
    return !pid || *pid == pid_;  // windows that do not say their process are taken as ours
}

// Prefers the UTF-8 _NET_WM_NAME and falls back to WM_NAME as STRING only when the former is
// missing or empty.
std::string WindowProgram::title(XWindow w) {
    const std::string net = propertyText(display_, w, XInternAtom(display_, "_NET_WM_NAME", False),
                                         XInternAtom(display_, "UTF8_STRING", False));
    if (!net.empty()) return net;
    return propertyText(display_, w, XA_WM_NAME, XA_STRING);
}

// False both for a destroyed window, where the request fails and the ignoring handler swallows the
// error, and for one that is unmapped or has an unmapped ancestor.
bool WindowProgram::exists(XWindow w) {
    XWindowAttributes a;
    return XGetWindowAttributes(display_, w, &a) != 0 && a.map_state == IsViewable;
}

// Depth-first walk of the whole tree with an explicit stack, testing the root first. XQueryTree
// lists children bottom to top, so the topmost child of each parent is visited first. A window
// that vanishes during the walk just adds no children.
std::optional<XWindow> WindowProgram::findWindow(const std::function<bool(XWindow)>& wanted) {
    std::vector<XWindow> pending = {DefaultRootWindow(display_)};
    while (!pending.empty()) {
        const XWindow w = pending.back();
        pending.pop_back();
        if (wanted(w)) return w;
        XWindow root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(display_, w, &root, &parent, &children, &count) && children) {
            pending.insert(pending.end(), children, children + count);
            XFree(children);
        }
    }
    return std::nullopt;
}

// Finds this program's viewable window titled "Untitled" and requires exactly windowWidth by
// windowHeight. On success it stores the window in window_, which readScreen, resizeWindow,
// blackAt and closeWindow() use, and focuses it for key taps. On failure, problem says why.
bool WindowProgram::waitForWindow(Clock::duration timeout, std::string& problem) {
    const auto deadline = Clock::now() + timeout;
    std::optional<XWindow> found;
    XWindowAttributes a{};
    waitFor(deadline, [&] {
        found =
            findWindow([&](XWindow w) { return title(w) == "Untitled" && ours(w) && exists(w); });
        // The attributes are taken in the same poll, so the size check below is about the window
        // just found.
        return found && XGetWindowAttributes(display_, *found, &a);
    });
    if (!found) {
        problem = "no mapped window titled \"Untitled\"";
        return false;
    }
    // A window of the wrong size is not kept in window_.
    if (a.width != windowWidth || a.height != windowHeight) {
        problem = "the window is " + std::to_string(a.width) + "x" + std::to_string(a.height);
        return false;
    }
    window_ = *found;
    focus(window_);
    return true;
}

// The first viewable window of this program whose title begins with prefix, or nullopt at the
// timeout.
std::optional<XWindow> WindowProgram::waitForTitle(std::string_view prefix,
                                                   Clock::duration timeout) {
    std::optional<XWindow> found;
    waitFor(Clock::now() + timeout, [&] {
        found = findWindow(
            [&](XWindow w) { return title(w).starts_with(prefix) && ours(w) && exists(w); });
        return found.has_value();
    });
    return found;
}

// XGetTransientForHint fails when the window has no WM_TRANSIENT_FOR property.
std::optional<XWindow> WindowProgram::transientFor(XWindow w) {
    XWindow owner = 0;
    if (!XGetTransientForHint(display_, w, &owner)) return std::nullopt;
    return owner;
}

// XSync waits until the server has processed the focus change before any key events are sent.
void WindowProgram::focus(XWindow w) {
    XSetInputFocus(display_, w, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

// XTEST key events go to the focused window. A keysym with no keycode in the current map resolves
// to keycode 0; addKey can bind one.
void WindowProgram::press(XKeySym key, bool down) {
    XTestFakeKeyEvent(display_, XKeysymToKeycode(display_, key), down, CurrentTime);
}

// Modifiers go down in order and come up in reverse around a single press and release of key:
// Shift+a is Shift down, a down, a up, Shift up.
void WindowProgram::tap(const Tap& t) {
    for (XKeySym m : t.modifiers) press(m, true);
    press(t.key, true);
    press(t.key, false);
    for (auto m = t.modifiers.rbegin(); m != t.modifiers.rend(); ++m) press(*m, false);
    XSync(display_, False);
}

void WindowProgram::tapOn(XWindow w, const Tap& t) {
    focus(w);
    tap(t);
}

// Binds key to the first keycode whose every column is NoSymbol, so a keysym missing from the
// keymap can be typed. Returns false when no keycode is free or when this client still does not
// resolve key to that keycode.
bool WindowProgram::addKey(XKeySym key) {
    int first = 0, last = 0, perCode = 0;
    XDisplayKeycodes(display_, &first, &last);
    XKeySym* map =
        XGetKeyboardMapping(display_, static_cast<KeyCode>(first), last - first + 1, &perCode);
    if (!map) return false;
    std::optional<int> free;
    for (int code = first; code <= last && !free; ++code) {
        const XKeySym* syms = map + (code - first) * perCode;
        if (std::all_of(syms, syms + perCode, [](XKeySym s) { return s == NoSymbol; }))
            free = code;
    }
    XFree(map);
    if (!free) return false;
    XChangeKeyboardMapping(display_, *free, 1, &key, 1);
    XSync(display_, False);
    // Updates this client's own keymap cache by hand, since nothing here reads the server's
    // MappingNotify. Without this, XKeysymToKeycode would keep using the old table.
    XMappingEvent changed{};
    changed.type = MappingNotify;
    changed.display = display_;
    changed.request = MappingKeyboard;
    changed.first_keycode = *free;
    changed.count = 1;
    XRefreshKeyboardMapping(&changed);
    return XKeysymToKeycode(display_, key) == *free;
}

void WindowProgram::tapAll(const std::vector<Tap>& taps) {
    for (const Tap& t : taps) tap(t);
}

// One tap per byte, using the keysym equal to the byte, with backspace, tab, CR or LF, and ESC
// mapped to their keys.
std::vector<Tap> WindowProgram::tapsFor(std::string_view text) {
    std::vector<Tap> taps;
    for (char c : text) {
        XKeySym key;
        switch (c) {
            case '\b': key = XK_BackSpace; break;
            case '\t': key = XK_Tab; break;
            case '\r':
            case '\n': key = XK_Return; break;
            case '\x1b': key = XK_Escape; break;
            default: key = static_cast<unsigned char>(c);  // Latin-1 keysyms are their characters
        }
        const KeyCode code = XKeysymToKeycode(display_, key);
        // Shift is added when key is at level 1 of its keycode but not level 0; for example, 'A'
        // sits at level 1 of the key whose level 0 is 'a'.
        const bool shifted = XkbKeycodeToKeysym(display_, code, 0, 0) != key &&
                             XkbKeycodeToKeysym(display_, code, 0, 1) == key;
        taps.push_back(shifted ? Tap{key, {XK_Shift_L}} : Tap{key});
    }
    return taps;
}

// nullopt until waitForWindow has set window_, or when the image cannot be taken.
std::optional<Screen> WindowProgram::readScreen() {
    if (!window_) return std::nullopt;
    std::optional<std::pair<int, int>> cursor;
    auto cells = decodeWindow(window_, windowWidth, windowHeight, &cursor);
    if (!cells) return std::nullopt;
    Screen screen;
    std::copy(cells->begin(), cells->end(), screen.cells.begin());
    screen.cursor = cursor;
    return screen;
}

std::optional<CellRows> WindowProgram::readCells(XWindow w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, w, &a)) return std::nullopt;
    return decodeWindow(w, a.width, a.height, nullptr);
}

// Takes the window image in one request and decodes it cell by cell. Integer division drops
// partial cells at the right and bottom edges. When cursor is given, the last cell holding the
// cursor wins, and cursor is untouched if there is none.
std::optional<CellRows> WindowProgram::decodeWindow(XWindow w, int width, int height,
                                                    std::optional<std::pair<int, int>>* cursor) {
    const auto destroy = [](XImage* i) { XDestroyImage(i); };  // a macro in Xutil.h
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display_, w, 0, 0, width, height, AllPlanes, ZPixmap), destroy);
    if (!image) return std::nullopt;
    CellRows rows(height / glyphHeight);
    for (int row = 0; row < static_cast<int>(rows.size()); ++row) {
        rows[row].resize(width / glyphWidth);
        for (int column = 0; column < width / glyphWidth; ++column) {
            bool cursorHere = false;
            rows[row][column] = decodeCell(*image, row, column, cursorHere);
            if (cursorHere && cursor) *cursor = {row, column};
        }
    }
    return rows;
}

// last keeps the most recent successful read, even on timeout, for the failure message. A failed
// read just keeps polling.
bool WindowProgram::waitForCells(XWindow w, const std::function<bool(const CellRows&)>& wanted,
                                 Clock::duration timeout, CellRows& last) {
    bool seen = false;
    waitFor(Clock::now() + timeout, [&] {
        if (auto cells = readCells(w)) {
            last = *cells;
            seen = wanted(last);
        }
        return seen;
    });
    return seen;
}

// Asks the server for the new size, then polls until the attributes of window_ report exactly that
// size.
bool WindowProgram::resizeWindow(int width, int height, Clock::duration timeout) {
    XResizeWindow(display_, window_, width, height);
    XSync(display_, False);
    bool done = false;
    waitFor(Clock::now() + timeout, [&] {
        XWindowAttributes a;
        done =
            XGetWindowAttributes(display_, window_, &a) && a.width == width && a.height == height;
        return done;
    });
    return done;
}

// Reads the single pixel at (x, y) of window_. It is true only when the pixel scales to 0,0,0, and
// nullopt when the image request fails.
std::optional<bool> WindowProgram::blackAt(int x, int y) {
    const auto destroy = [](XImage* i) { XDestroyImage(i); };
    std::unique_ptr<XImage, decltype(destroy)> image(
        XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap), destroy);
    if (!image) return std::nullopt;
    return rgbOf(*image, XGetPixel(image.get(), 0, 0)) == Rgb{0, 0, 0};
}

// Like waitForCells, but on the decoded main window, which includes the cursor.
bool WindowProgram::waitForScreen(const std::function<bool(const Screen&)>& wanted,
                                  Clock::duration timeout, Screen& last) {
    const auto deadline = Clock::now() + timeout;
    bool seen = false;
    waitFor(deadline, [&] {
        if (auto s = readScreen()) {
            last = *s;
            seen = wanted(last);
        }
        return seen;
    });
    return seen;
}

// Waits for a box whose title begins "Unhandled Error #", answers it with Return for yes or Escape
// for no, waits until it is no longer viewable, and then gives focus back to the main window. The
// title wait and the vanish wait share one deadline. Returns the box's full title, or nullopt if
// no box came or it did not go away.
std::optional<std::string> WindowProgram::answerErrorBox(bool yes, Clock::duration timeout) {
    const auto deadline = Clock::now() + timeout;
    const auto box = waitForTitle("Unhandled Error #", timeout);
    if (!box) return std::nullopt;
    const std::string boxTitle = title(*box);
    tapOn(*box, {static_cast<XKeySym>(yes ? XK_Return : XK_Escape)});
    // The next box may come as a window of the same id, so this one must go first.
    waitFor(deadline, [&] { return !exists(*box); });
    if (exists(*box)) return std::nullopt;
    if (exists(window_)) focus(window_);
    return boxTitle;
}

// Applies to window_, so waitForWindow must have succeeded.
void WindowProgram::closeWindow() { closeWindow(window_); }

// Sends WM_DELETE_WINDOW as a WM_PROTOCOLS client message straight to the window. The program
// decides how to answer, and nothing here waits for the window to go.
void WindowProgram::closeWindow(XWindow w) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, w, False, NoEventMask, &event);
    XSync(display_, False);
}

// Converts window coordinates to root coordinates because XTEST motion is absolute, and -1 means
// the current screen. Then presses and releases button 1 there.
void WindowProgram::clickAt(XWindow w, int x, int y) {
    int rootX = 0, rootY = 0;
    XWindow child;
    XTranslateCoordinates(display_, w, DefaultRootWindow(display_), x, y, &rootX, &rootY, &child);
    XTestFakeMotionEvent(display_, -1, rootX, rootY, CurrentTime);
    XTestFakeButtonEvent(display_, 1, True, CurrentTime);
    XTestFakeButtonEvent(display_, 1, False, CurrentTime);
    XSync(display_, False);
}

// Does nothing once the exit has been collected, so the pid is no longer signalled after
// waitForExit has reaped it.
void WindowProgram::sendSignal(int signal) {
    if (pid_ > 0 && !exitCode_) kill(pid_, signal);
}

// Scans every numeric /proc entry and keeps those whose process group is pid_. start made the
// program a group leader with setpgid, so this finds it and each descendant still in that group.
std::vector<pid_t> WindowProgram::processGroup() const {
    std::vector<pid_t> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        // After the command, which is in parentheses: the state, the parent's pid, the group.
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // The last ')' is used because the command name may itself contain spaces or parentheses.
        const auto close = line.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 1));
        std::string state;
        pid_t parent = 0, group = 0;
        // For example, "1234 (game) S 1200 1234 ..." reads as state S, parent 1200 and group 1234.
        if (rest >> state >> parent >> group && group == pid_) found.push_back(std::stoi(name));
    }
    return found;
}

// Polls waitpid with WNOHANG until the child is reaped or the timeout passes. The code is cached
// in exitCode_, so later calls return it at once, and the destructor and sendSignal leave the pid
// alone. The code is WEXITSTATUS, or 128 plus the signal. nullopt means nothing was started or the
// program is still running.
std::optional<int> WindowProgram::waitForExit(Clock::duration timeout) {
    if (pid_ <= 0) return std::nullopt;
    waitFor(Clock::now() + timeout, [&] {
        if (exitCode_) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_)
            exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return exitCode_.has_value();
    });
    return exitCode_;
}

}  // namespace dravik::windowtest
