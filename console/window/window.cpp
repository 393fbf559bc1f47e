#include "console/window/window.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/utf8.h"
#include "console/window/error_box.h"
#include "console/window/key_map.h"
#include "console/window/renderer.h"
#include "console/window/x11_canvas.h"

namespace dravik {
namespace {

// The game echoes a key within microseconds; the window waits at most this
// long for it before it leaves the echo to the game's own redraw request.
constexpr std::chrono::milliseconds echoWait{5};
// The game's thread starts with the window open; the first frame waits at most
// this long for its first screen, so that it shows that screen, not a blank one.
constexpr std::chrono::milliseconds firstScreenWait{20};
// Drivers other than X11 wait inside SDL, which cannot watch the signals: the
// loop looks at them at least this often.
constexpr int signalCheckMilliseconds = 250;

// Only drivers that show a window on a desktop; SDL would otherwise fall back
// to one that shows nothing, and the game would wait for keys nobody can type.
// Wayland only in a Wayland session: trying it elsewhere makes its library
// complain on stderr.
std::vector<const char*> desktopDrivers() {
    std::vector<const char*> drivers = {"x11"};
    if (const char* wayland = std::getenv("WAYLAND_DISPLAY"); wayland && *wayland)
        drivers.push_back("wayland");
    return drivers;
}

bool sdlHasDriver(std::string_view name) {
    for (int i = 0; i < SDL_GetNumVideoDrivers(); ++i)
        if (name == SDL_GetVideoDriver(i)) return true;
    return false;
}

bool startVideo(std::string& error) {
    if (const char* chosen = std::getenv("SDL_VIDEODRIVER"); chosen && *chosen) {
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        error = SDL_GetError();
        return false;
    }
    error = "this SDL has no X11 or Wayland video driver";
    for (const char* driver : desktopDrivers()) {
        if (!sdlHasDriver(driver)) continue;
        SDL_SetHint(SDL_HINT_VIDEODRIVER, driver);
        if (SDL_Init(SDL_INIT_VIDEO) == 0) return true;
        error = SDL_GetError();
    }
    if (const char* display = std::getenv("DISPLAY"); !display || !*display)
        error += " (DISPLAY is not set)";
    else
        error += std::string(" (no X display at \"") + display + "\")";
    return false;
}

// SDL joins the session bus as it starts. Where no bus is advertised,
// libdbus would fork and run dbus-launch to start one for the display,
// which costs several milliseconds of start-up and can leave a bus daemon
// behind; the window uses no bus, so it says there is none.
void keepBusFromAutolaunching() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ignored;
    if (runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored))
        return;
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
}

}  // namespace

sigset_t stopSignals() {
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGHUP);
    return signals;
}

// The main thread sleeps in one wait on everything that can need it: on X11,
// its own poll() on the X connection, an eventfd that the game's thread
// signals (the screen changed, a box to show) and a signalfd, with the
// cursor's next blink as its timeout. A key is handed to the console as SDL
// reads it, and its echo drawn before the loop turns to the rest.
struct Window::Impl {
    // Runs before the game's thread starts, while no other thread can read the
    // environment.
    Impl(HostConsole& c, ErrorBox& e) : console(c), errorBox(e) { keepBusFromAutolaunching(); }

    ~Impl() {
        console.setScreenListener({});
        errorBox.setRequestNotifier({});
        SDL_DelEventWatch(watchKeys, this);
        box.reset();
        if (window) SDL_DestroyWindow(window);
        if (wakeFd >= 0) close(wakeFd);
        if (signalFd >= 0) close(signalFd);
        // No SDL_Quit: the program ends right after this, and ending closes
        // the display connection; SDL_Quit would only add ways to fail there.
    }

    HostConsole& console;
    ErrorBox& errorBox;
    SDL_Window* window = nullptr;
    Uint32 windowId = 0;
    std::optional<ScreenRenderer> screen;
    std::unique_ptr<ErrorBoxWindow> box;

    Display* x11 = nullptr;  // the X connection, when SDL runs on X11
    int wakeFd = -1;
    int signalFd = -1;
    Uint32 wakeEvent = 0;  // wakes SDL's own wait on other drivers

    // The screen is drawn with Xlib, so a key's echo may be put from inside
    // SDL's dispatch of the key.
    bool echoInWatch = false;
    std::atomic<bool> redrawPending{false};
    bool echoExpected = false;  // a key went to the console in this turn
    Uint16 mods = KMOD_NONE;    // as of the last key event, in event order
    bool quit = false;

    bool open(std::string& error) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // A game that waits for an answer lets the screen saver run, as a text
        // program does; SDL would otherwise hold it off.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        // The stop signals are blocked and taken from a signalfd.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        // A click on a button of the error box answers it, also when the
        // same click gives the box the keyboard.
        SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
        if (!startVideo(error)) return false;
        window = SDL_CreateWindow("Untitled", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                  windowWidth, windowHeight, SDL_WINDOW_SHOWN);
        if (!window) return fail(error, SDL_GetError());
        windowId = SDL_GetWindowID(window);
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        std::unique_ptr<CellCanvas> canvas;
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
            x11 = info.info.x11.display;
            canvas = X11Canvas::open(x11, info.info.x11.window, screenColumns, screenRows);
            echoInWatch = canvas != nullptr;
        }
        if (!canvas) canvas = std::make_unique<SurfaceCanvas>(window, screenColumns, screenRows);
        screen.emplace(std::move(canvas));
        if (!screen->attach()) return fail(error, SDL_GetError());
        if (!x11 && (wakeEvent = SDL_RegisterEvents(1)) == static_cast<Uint32>(-1))
            return fail(error, SDL_GetError());
        wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        const sigset_t signals = stopSignals();
        signalFd = signalfd(-1, &signals, SFD_CLOEXEC | SFD_NONBLOCK);
        if (wakeFd < 0 || signalFd < 0) return fail(error, "cannot make the loop's wake-ups");

        SDL_AddEventWatch(watchKeys, this);
        console.setScreenListener([this] {
            if (!redrawPending.exchange(true)) wake();
        });
        errorBox.setRequestNotifier([this] { wake(); });
        return true;
    }

    static bool fail(std::string& error, const char* reason) {
        error = reason;
        return false;
    }

    // From the game's thread.
    void wake() const {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(wakeFd, &one, sizeof one);
        if (!x11) {
            SDL_Event event{};
            event.type = wakeEvent;
            SDL_PushEvent(&event);
        }
    }

    void run() {
        console.waitUntilWaitingForInput(firstScreenWait);
        takeScreen();
        screen->present();
        while (!quit) turn();
        errorBox.cancel();
        console.stop();
    }

    void turn() {
        const bool fromDisplay = waitForWork();
        if (quit) return;
        // Keys reach the console through watchKeys meanwhile. A blink or the
        // game alone leaves SDL nothing to read, and its reading costs calls.
        if (fromDisplay) SDL_PumpEvents();
        if (std::exchange(echoExpected, false)) console.waitUntilWaitingForInput(echoWait);
        takeScreen();
        screen->blinkIfDue(SDL_GetTicks64());
        screen->present();
        SDL_Event event;
        while (!quit &&
               SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1)
            handle(event);
        if (!quit) showRequestedBox();
        screen->present();
    }

    // Sleeps until something needs the loop; true when that came from the
    // display, so that SDL has events to read.
    bool waitForWork() {
        int timeout = -1;
        if (const auto blink = screen->nextBlink()) {
            const Uint64 now = SDL_GetTicks64();
            timeout = *blink > now ? static_cast<int>(*blink - now) : 0;
        }
        bool fromDisplay = true, woken = true, signalled = true;
        if (x11) {
            XFlush(x11);
            // Events that Xlib has already read leave nothing on the connection.
            if (XEventsQueued(x11, QueuedAlready) > 0) return true;
            std::array<pollfd, 3> fds = {
                {{ConnectionNumber(x11), POLLIN, 0}, {wakeFd, POLLIN, 0}, {signalFd, POLLIN, 0}}};
            if (poll(fds.data(), fds.size(), timeout) <= 0) return false;
            fromDisplay = fds[0].revents != 0;
            woken = fds[1].revents != 0;
            signalled = fds[2].revents != 0;
        } else {
            const int limit =
                timeout < 0 ? signalCheckMilliseconds : std::min(timeout, signalCheckMilliseconds);
            SDL_WaitEventTimeout(nullptr, limit);
        }
        if (woken) {
            std::uint64_t count;
            [[maybe_unused]] const auto drained = read(wakeFd, &count, sizeof count);
        }
        signalfd_siginfo signal;
        if (signalled && read(signalFd, &signal, sizeof signal) > 0) quit = true;
        return fromDisplay;
    }

    // Called by SDL as it reads each event, on the main thread. Keys for the
    // console are handed over here, so the game's thread works while SDL
    // finishes reading. Nothing here calls back into SDL, which is in the
    // middle of its own calls.
    static int SDLCALL watchKeys(void* self, SDL_Event* event) {
        static_cast<Impl*>(self)->watchKey(*event);
        return 1;
    }

    void watchKey(const SDL_Event& event) {
        switch (event.type) {
            case SDL_KEYDOWN:
                mods = event.key.keysym.mod;
                if (isCtrlBreak(event.key.keysym)) {
                    quit = true;
                    return;
                }
                if (box || event.key.windowID != windowId) return;
                expectEcho();
                console.keyDown();
                if (auto key = keyFor(event.key.keysym)) console.queueKey(*key);
                putEcho();
                return;
            case SDL_KEYUP: mods = event.key.keysym.mod; return;
            case SDL_TEXTINPUT:
                // SDL 2.26 can send stray text events while Ctrl is held.
                if (box || event.text.windowID != windowId || ctrlHeld(mods)) return;
                expectEcho();
                for (char32_t c : utf8::decode(event.text.text))
                    console.queueKey(Key::character(c));
                putEcho();
                return;
            default: return;
        }
    }

    // Once the game has taken the key, the loop draws what it changed at once;
    // the flag keeps the game from asking for that redraw meanwhile.
    void expectEcho() {
        redrawPending.store(true);
        echoExpected = true;
    }

    // A key typed into an answer is edited in at once: its echo goes out to
    // the server at once, with what SDL has asked of it so far.
    void putEcho() {
        if (!echoInWatch) return;
        screen->update(console);
        screen->present();
        XFlush(x11);
    }

    void takeScreen() {
        // Cleared first, so a change made while we copy asks for a redraw again.
        if (redrawPending.exchange(false)) screen->update(console);
    }

    void handle(const SDL_Event& event) {
        if (box && eventWindow(event) == box->id()) {
            if (const auto yes = box->handle(event)) answerBox(*yes);
            return;
        }
        switch (event.type) {
            case SDL_QUIT: quit = true; break;
            case SDL_WINDOWEVENT:
                if (event.window.windowID == windowId) handleWindowEvent(event.window);
                break;
            default: break;
        }
    }

    static Uint32 eventWindow(const SDL_Event& event) {
        switch (event.type) {
            case SDL_WINDOWEVENT: return event.window.windowID;
            case SDL_KEYDOWN:
            case SDL_KEYUP: return event.key.windowID;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: return event.button.windowID;
            default: return 0;
        }
    }

    void handleWindowEvent(const SDL_WindowEvent& event) {
        switch (event.event) {
            case SDL_WINDOWEVENT_CLOSE: quit = true; break;
            case SDL_WINDOWEVENT_EXPOSED: screen->showWhole(); break;
            // The window is not resizable, but a window manager or another
            // program may resize it anyway: draw into the new surface.
            case SDL_WINDOWEVENT_SIZE_CHANGED: screen->attach(); break;
            default: break;
        }
    }

    void showRequestedBox() {
        if (box) return;
        const auto report = errorBox.takeRequest();
        if (!report) return;
        std::string error;
        box = ErrorBoxWindow::open(*report, window, error);
        if (box) return;
        std::fprintf(stderr, "dravik2: cannot show the error box: %s\n", error.c_str());
        answerBox(false);
    }

    void answerBox(bool yes) {
        box.reset();
        errorBox.answer(yes);
        if (!yes)
            quit = true;
        else
            SDL_SetWindowInputFocus(window);
    }
};

Window::Window(HostConsole& console, ErrorBox& errorBox)
    : impl_(std::make_unique<Impl>(console, errorBox)) {}
Window::~Window() = default;

bool Window::open(std::string& error) { return impl_->open(error); }
void Window::run() { impl_->run(); }

}  // namespace dravik
