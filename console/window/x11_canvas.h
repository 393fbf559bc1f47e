// The main window's cells in an X image of the program's own, put straight
// onto the window with Xlib. Its requests join those SDL makes as it reads
// events, so a key's echo can be put while SDL dispatches the key, without
// calling back into SDL, and goes out in SDL's next write to the server.
#pragma once

#include <X11/Xlib.h>
#include <X11/extensions/XShm.h>

#include <array>
#include <memory>

#include "console/window/renderer.h"

namespace dravik {

class X11Canvas final : public CellCanvas {
public:
    // A canvas of `columns` by `rows` cells on `window`; nothing when the
    // window's visual does not give its pixels as red, green and blue.
    static std::unique_ptr<X11Canvas> open(Display* display, ::Window window, int columns,
                                           int rows);
    ~X11Canvas() override;

    bool attach() override;

private:
    X11Canvas(Display* display, ::Window window, int columns, int rows);
    bool makeImage(const XWindowAttributes& attributes);
    void showRects(const SDL_Rect* rects, int count) override;
    void showAll() override;
    void put(int x, int y, int width, int height);

    Display* display_;
    ::Window window_;
    int width_, height_;                // of the image: the cells, whatever the window's size
    std::array<Uint32, 16> pixelOf_{};  // the pixel value of each VGA colour
    GC gc_ = nullptr;
    XImage* image_ = nullptr;
    XShmSegmentInfo shm_{};
    bool shared_ = false;  // the image lies in memory shared with the server
};

}  // namespace dravik
