// The floor of the benchmark's key-to-screen method: a bare Xlib window that
// turns one 8x16 cell white or black at each key press and does nothing else.
// It starts with the cell white, so its first drawing shows it has started.
//
//   dravik2_bench_floor X Y   (where its window goes on the screen)
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    Display* display = XOpenDisplay(nullptr);
    if (!display) return 1;
    const int screen = DefaultScreen(display);
    const unsigned long black = BlackPixel(display, screen), white = WhitePixel(display, screen);
    const Window window =
        XCreateSimpleWindow(display, RootWindow(display, screen), std::atoi(argv[1]),
                            std::atoi(argv[2]), 64, 32, 0, black, black);
    // How the benchmark finds the window of the process it started.
    const long pid = getpid();
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_PID", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(&pid), 1);
    XSelectInput(display, window, KeyPressMask | ExposureMask);
    XMapWindow(display, window);
    const GC gc = XCreateGC(display, window, 0, nullptr);
    bool lit = true;
    for (;;) {
        XEvent event;
        XNextEvent(display, &event);
        if (event.type == KeyPress)
            lit = !lit;
        else if (event.type != Expose)
            continue;
        XSetForeground(display, gc, lit ? white : black);
        XFillRectangle(display, window, gc, 0, 0, 8, 16);
        XFlush(display);
    }
}
