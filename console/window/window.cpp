#include "console/window/window.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <bitset>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "console/utf8.h"
#include "console/window/error_box.h"
#include "console/window/font.h"

namespace dravik {
namespace {

constexpr int windowWidth = screenColumns * glyphWidth;
constexpr int windowHeight = screenRows * glyphHeight;

// The cursor blinks like a desktop text caret, 500 ms shown and 500 ms hidden:
// each change is one wake-up of an otherwise idle program.
constexpr Uint64 blinkMilliseconds = 500;
// The game echoes a key within microseconds; the window waits at most this
// long for it before it leaves the echo to the game's redraw request.
constexpr std::chrono::milliseconds echoWait{5};
// The game's thread starts with the window open; the first frame waits at most
// this long for its first screen, so that it shows that screen, not a blank one.
constexpr std::chrono::milliseconds firstScreenWait{20};
// The cursor is the classic underline: the cell's two bottom scan lines, drawn
// inverted so the character under it stays readable.
constexpr int cursorFirstLine = 14;

constexpr std::array<std::uint32_t, 16> vgaPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

// White on blue, so the fallback error box stands out from the light grey text.
constexpr std::uint8_t boxAttribute = 0x1F;

// The PC's scan codes, as an extended key carries them.
std::optional<char32_t> extendedCode(SDL_Scancode scancode) {
    switch (scancode) {
        case SDL_SCANCODE_UP: return 72;
        case SDL_SCANCODE_DOWN: return 80;
        case SDL_SCANCODE_LEFT: return 75;
        case SDL_SCANCODE_RIGHT: return 77;
        case SDL_SCANCODE_HOME: return 71;
        case SDL_SCANCODE_END: return 79;
        case SDL_SCANCODE_PAGEUP: return 73;
        case SDL_SCANCODE_PAGEDOWN: return 81;
        case SDL_SCANCODE_INSERT: return 82;
        case SDL_SCANCODE_DELETE: return 83;
        case SDL_SCANCODE_F11: return 133;
        case SDL_SCANCODE_F12: return 134;
        default: break;
    }
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F10) return 59 + (scancode - SDL_SCANCODE_F1);
    return std::nullopt;
}

// AltGr must not count as Ctrl: it types characters on many layouts.
bool ctrlHeld(Uint16 mods) {
    return (mods & KMOD_CTRL) && !(mods & (KMOD_MODE | KMOD_RALT));
}

std::optional<Key> keyFor(const SDL_Keysym& keysym) {
    switch (keysym.scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_RETURN2:
        case SDL_SCANCODE_KP_ENTER: return Key::character(13);
        case SDL_SCANCODE_BACKSPACE: return Key::character(8);
        case SDL_SCANCODE_TAB: return Key::character(9);
        case SDL_SCANCODE_ESCAPE: return Key::character(27);
        default: break;
    }
    if (auto code = extendedCode(keysym.scancode)) return Key::extended(*code);
    if (ctrlHeld(keysym.mod)) {
        if (keysym.sym >= SDLK_a && keysym.sym <= SDLK_z) return Key::character(keysym.sym - SDLK_a + 1);
        if (keysym.sym == SDLK_LEFTBRACKET) return Key::character(27);
        if (keysym.sym == SDLK_BACKSLASH) return Key::character(28);
        if (keysym.sym == SDLK_RIGHTBRACKET) return Key::character(29);
    }
    return std::nullopt;
}

// X turns Ctrl+Pause into the Break keysym on the Pause key; SDL takes its
// scan code and key code from the key, so Break arrives as Pause with Ctrl.
bool isCtrlBreak(const SDL_Keysym& keysym) {
    return (keysym.mod & KMOD_CTRL) && (keysym.scancode == SDL_SCANCODE_PAUSE || keysym.sym == SDLK_PAUSE);
}

}  // namespace

struct Window::Impl {
    // Runs before the game's thread starts, while no other thread can read the
    // environment.
    Impl(HostConsole& c, ErrorBox& e) : console(c), errorBox(e) { keepBusFromAutolaunching(); }

    HostConsole& console;
    ErrorBox& errorBox;
    SDL_Window* window = nullptr;
    SDL_Surface* surface = nullptr;
    std::array<Uint32, 16> pixelOf{};
    Uint32 screenEvent = 0;
    Uint32 errorBoxEvent = 0;
    std::atomic<bool> redrawPending{false};
    bool echoExpected = false;  // a key went to the console in this batch of events

    ScreenView view;
    std::bitset<screenCells> changed;
    std::array<int, screenRows> dirtyFrom{}, dirtyTo{};
    bool anyDirty = false;

    bool cursorShown = false;  // the cursor's visible phase is drawn
    int cursorRow = 0, cursorColumn = 0;
    bool cursorActive = false;  // the console shows a cursor (it blinks)
    Uint64 nextBlink = 0;

    std::optional<ErrorReport> boxOnScreen;  // the fallback box drawn over the text
    std::array<Cell, screenCells> boxCells{};
    std::bitset<screenCells> boxCovers;

    Uint16 mods = KMOD_NONE;  // as of the last key event, in event order
    bool dropNextText = false;  // the key that answered the fallback box typed it
    bool quit = false;

    ~Impl() {
        console.setScreenListener({});
        errorBox.setRequestNotifier({});
        if (window) SDL_DestroyWindow(window);
        // No SDL_Quit: SDL wakes its event wait from other threads by a message
        // to the window over a second X connection, and the server may take a
        // last one only after the window is gone. SDL_Quit would read the error
        // that causes from that connection, and Xlib's default answer to it is to
        // end the process with exit code 1. The program ends right after this,
        // and ending closes both connections.
    }

    // SDL joins the session bus as it starts. Where no bus is advertised,
    // libdbus would fork and run dbus-launch to start one for the display,
    // which costs several milliseconds of start-up and can leave a bus daemon
    // behind; the window uses no bus, so it says there is none.
    static void keepBusFromAutolaunching() {
        if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return;
        const char* runtime = std::getenv("XDG_RUNTIME_DIR");
        std::error_code ignored;
        if (runtime && std::filesystem::exists(std::filesystem::path(runtime) / "bus", ignored)) return;
        setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 0);
    }

    bool open(std::string& error) {
        SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
        // A game that waits for an answer lets the screen saver run, as a text
        // program does; SDL would otherwise hold it off.
        SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
        if (SDL_Init(SDL_INIT_VIDEO) != 0) {
            error = SDL_GetError();
            return false;
        }
        window = SDL_CreateWindow("Untitled", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, windowWidth,
                                  windowHeight, SDL_WINDOW_SHOWN);
        if (!window || !takeSurface()) {
            error = SDL_GetError();
            return false;
        }
        screenEvent = SDL_RegisterEvents(2);
        if (screenEvent == static_cast<Uint32>(-1)) {
            error = SDL_GetError();
            return false;
        }
        errorBoxEvent = screenEvent + 1;
        console.setScreenListener([this] {
            if (!redrawPending.exchange(true)) push(screenEvent);
        });
        errorBox.setRequestNotifier([this] { push(errorBoxEvent); });
        return true;
    }

    static void push(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        SDL_PushEvent(&event);
    }

    bool takeSurface() {
        surface = SDL_GetWindowSurface(window);
        if (!surface) return false;
        prefault(surface->pixels, static_cast<std::size_t>(surface->h) * surface->pitch);
        for (std::size_t i = 0; i < vgaPalette.size(); ++i)
            pixelOf[i] = SDL_MapRGB(surface->format, vgaPalette[i] >> 16 & 0xFF, vgaPalette[i] >> 8 & 0xFF,
                                    vgaPalette[i] & 0xFF);
        return true;
    }

    // A new frame is faulted in with one call rather than a page at a time as
    // its first drawing touches it: on a virtual machine each fault is costly,
    // and the first frame is about a megabyte.
    static void prefault(void* pixels, std::size_t bytes) {
#ifdef MADV_POPULATE_WRITE
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        const auto begin = reinterpret_cast<std::uintptr_t>(pixels) & ~(page - 1);
        const auto end = reinterpret_cast<std::uintptr_t>(pixels) + bytes;
        // A failure only leaves the pages to be faulted in one by one.
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE);
#else
        (void)pixels;
        (void)bytes;
#endif
    }

    void run() {
        console.waitUntilWaitingForInput(firstScreenWait);
        console.takeScreenChanges(view, changed);
        drawAll();
        followCursor();
        present();
        while (!quit) {
            SDL_Event event;
            if (wait(event)) {
                handle(event);
                while (!quit && SDL_PollEvent(&event)) handle(event);
            }
            if (std::exchange(echoExpected, false)) {
                console.waitUntilWaitingForInput(echoWait);
                takeScreen();
            }
            blinkIfDue();
            present();
        }
        errorBox.cancel();
        console.stop();
    }

    bool wait(SDL_Event& event) {
        if (!cursorActive) return SDL_WaitEvent(&event) == 1;
        const Uint64 now = SDL_GetTicks64();
        const Uint64 left = nextBlink > now ? nextBlink - now : 0;
        return SDL_WaitEventTimeout(&event, static_cast<int>(left)) == 1;
    }

    void handle(const SDL_Event& event) {
        if (event.type == screenEvent) return takeScreen();
        if (event.type == errorBoxEvent) return showRequestedBox();
        switch (event.type) {
            case SDL_QUIT: quit = true; break;
            case SDL_WINDOWEVENT: handleWindowEvent(event.window); break;
            case SDL_KEYDOWN: handleKeyDown(event.key.keysym); break;
            case SDL_KEYUP: mods = event.key.keysym.mod; break;
            case SDL_TEXTINPUT: handleText(event.text.text); break;
            default: break;
        }
    }

    void handleWindowEvent(const SDL_WindowEvent& event) {
        switch (event.event) {
            case SDL_WINDOWEVENT_CLOSE: quit = true; break;
            case SDL_WINDOWEVENT_EXPOSED: SDL_UpdateWindowSurface(window); break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (takeSurface()) {
                    drawAll();
                    present();
                }
                break;
            default: break;
        }
    }

    void handleKeyDown(const SDL_Keysym& keysym) {
        mods = keysym.mod;
        dropNextText = false;
        if (isCtrlBreak(keysym)) {
            quit = true;
            return;
        }
        if (boxOnScreen) return answerBoxKey(keysym.sym);
        expectEcho();
        console.keyDown();
        if (auto key = keyFor(keysym)) console.queueKey(*key);
    }

    // SDL 2.26 can send stray text events while Ctrl is held.
    void handleText(const char* text) {
        if (std::exchange(dropNextText, false) || boxOnScreen || ctrlHeld(mods)) return;
        expectEcho();
        for (char32_t c : utf8::decode(text)) console.queueKey(Key::character(c));
    }

    // Once the game has taken the key, the loop draws what it changed at once,
    // instead of sleeping until the game's redraw request comes back through
    // the X server; the flag keeps the game from sending that request meanwhile.
    void expectEcho() {
        redrawPending.store(true);
        echoExpected = true;
    }

    void takeScreen() {
        // Cleared first, so a change made while we copy asks for a redraw again.
        redrawPending.store(false);
        if (!console.takeScreenChanges(view, changed)) return;
        for (int i = 0; i < screenCells; ++i)
            if (changed[i]) drawCell(i / screenColumns, i % screenColumns);
        followCursor();
    }

    void followCursor() {
        const bool active = view.cursorVisible;
        if (active == cursorActive && view.cursorRow == cursorRow && view.cursorColumn == cursorColumn) return;
        const bool wasShown = cursorShown;
        const int oldRow = cursorRow, oldColumn = cursorColumn;
        cursorActive = active;
        cursorRow = view.cursorRow;
        cursorColumn = view.cursorColumn;
        cursorShown = active;  // a cursor that moves shows at once
        nextBlink = SDL_GetTicks64() + blinkMilliseconds;
        if (wasShown) drawCell(oldRow, oldColumn);
        if (cursorShown) drawCell(cursorRow, cursorColumn);
    }

    void blinkIfDue() {
        if (!cursorActive) return;
        const Uint64 now = SDL_GetTicks64();
        if (now < nextBlink) return;
        cursorShown = !cursorShown;
        nextBlink = now + blinkMilliseconds;
        drawCell(cursorRow, cursorColumn);
    }

    void showRequestedBox() {
        const auto report = errorBox.takeRequest();
        if (!report) return;
        const int pressed = showErrorBox(window, *report);
        if (pressed < 0) return openFallbackBox(*report);
        // Nothing asks for a redraw where the box stood when no expose arrives.
        SDL_UpdateWindowSurface(window);
        answerBox(pressed == 1);
    }

    void answerBox(bool yes) {
        errorBox.answer(yes);
        if (!yes) quit = true;
    }

    void answerBoxKey(SDL_Keycode key) {
        bool yes;
        switch (key) {
            case SDLK_y:
            case SDLK_RETURN:
            case SDLK_KP_ENTER: yes = true; break;
            case SDLK_n:
            case SDLK_ESCAPE: yes = false; break;
            default: return;
        }
        closeFallbackBox();
        dropNextText = true;
        answerBox(yes);
    }

    // Where no message box can be shown, the same box is drawn over the text
    // screen (the console's cells stay as they are) and answered by keys.
    void openFallbackBox(const ErrorReport& report) {
        std::vector<std::string> lines = {errorBoxTitle(report), "", "Line: " + std::to_string(report.line),
                                          report.message, "Continue?", "", "[Y]es    [N]o"};
        constexpr int maxInner = screenColumns - 4;
        int inner = 0;
        for (auto& line : lines) {
            if (static_cast<int>(line.size()) > maxInner) line.resize(maxInner);
            inner = std::max(inner, static_cast<int>(line.size()));
        }
        const int width = inner + 4, height = static_cast<int>(lines.size()) + 2;
        const int top = (screenRows - height) / 2, left = (screenColumns - width) / 2;
        auto put = [&](int row, int column, char32_t c) {
            const int i = (top + row) * screenColumns + left + column;
            boxCells[i] = {c, boxAttribute};
            boxCovers[i] = true;
        };
        for (int row = 0; row < height; ++row)
            for (int column = 0; column < width; ++column) {
                const bool topOrBottom = row == 0 || row == height - 1, side = column == 0 || column == width - 1;
                char32_t c = U' ';
                if (topOrBottom && side) c = row == 0 ? (column == 0 ? U'┌' : U'┐') : (column == 0 ? U'└' : U'┘');
                else if (topOrBottom) c = U'─';
                else if (side) c = U'│';
                put(row, column, c);
            }
        for (std::size_t n = 0; n < lines.size(); ++n) {
            const auto text = utf8::decode(lines[n]);
            const int indent = n == 0 || n + 1 == lines.size() ? (inner - static_cast<int>(text.size())) / 2 : 0;
            for (std::size_t k = 0; k < text.size(); ++k) put(static_cast<int>(n) + 1, 2 + indent + static_cast<int>(k), text[k]);
        }
        boxOnScreen = report;
        drawCovered();
    }

    void closeFallbackBox() {
        boxOnScreen.reset();
        drawCovered();
        boxCovers.reset();
    }

    void drawCovered() {
        for (int i = 0; i < screenCells; ++i)
            if (boxCovers[i]) drawCell(i / screenColumns, i % screenColumns);
    }

    void drawAll() {
        for (int row = 0; row < screenRows; ++row)
            for (int column = 0; column < screenColumns; ++column) drawCell(row, column);
    }

    void drawCell(int row, int column) {
        const int i = row * screenColumns + column;
        const bool boxed = boxOnScreen && boxCovers[i];
        const Cell& cell = boxed ? boxCells[i] : view.cells[i];
        const bool cursorHere = cursorShown && !boxed && row == cursorRow && column == cursorColumn;
        const Glyph& glyph = glyphFor(cell.ch);
        const Uint32 fg = pixelOf[cell.attr & 0x0F], bg = pixelOf[cell.attr >> 4 & 0x0F];
        if (SDL_MUSTLOCK(surface)) SDL_LockSurface(surface);
        const int bpp = surface->format->BytesPerPixel;
        for (int line = 0; line < glyphHeight; ++line) {
            unsigned bits = glyph[line];
            if (cursorHere && line >= cursorFirstLine) bits ^= 0xFF;
            auto* p = static_cast<Uint8*>(surface->pixels) + (row * glyphHeight + line) * surface->pitch +
                      column * glyphWidth * bpp;
            for (int x = 0; x < glyphWidth; ++x, p += bpp) store(p, bpp, bits & (0x80u >> x) ? fg : bg);
        }
        if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
        markDirty(row, column);
    }

    static void store(Uint8* p, int bpp, Uint32 pixel) {
        switch (bpp) {
            case 4: std::memcpy(p, &pixel, 4); break;
            case 2: {
                const auto v = static_cast<Uint16>(pixel);
                std::memcpy(p, &v, 2);
                break;
            }
            case 1: *p = static_cast<Uint8>(pixel); break;
            default:
                for (int b = 0; b < bpp; ++b) {
                    const int shift = SDL_BYTEORDER == SDL_LIL_ENDIAN ? 8 * b : 8 * (bpp - 1 - b);
                    p[b] = static_cast<Uint8>(pixel >> shift);
                }
        }
    }

    void markDirty(int row, int column) {
        if (!anyDirty) {
            dirtyFrom.fill(screenColumns);
            dirtyTo.fill(-1);
            anyDirty = true;
        }
        dirtyFrom[row] = std::min(dirtyFrom[row], column);
        dirtyTo[row] = std::max(dirtyTo[row], column);
    }

    // Hands the changed cells to the screen, one rectangle per changed row.
    void present() {
        if (!anyDirty) return;
        std::array<SDL_Rect, screenRows> rects;
        int count = 0;
        for (int row = 0; row < screenRows; ++row)
            if (dirtyTo[row] >= 0)
                rects[count++] = {dirtyFrom[row] * glyphWidth, row * glyphHeight,
                                  (dirtyTo[row] - dirtyFrom[row] + 1) * glyphWidth, glyphHeight};
        SDL_UpdateWindowSurfaceRects(window, rects.data(), count);
        anyDirty = false;
    }
};

Window::Window(HostConsole& console, ErrorBox& errorBox) : impl_(std::make_unique<Impl>(console, errorBox)) {}
Window::~Window() = default;

bool Window::open(std::string& error) { return impl_->open(error); }
void Window::run() { impl_->run(); }

}  // namespace dravik
