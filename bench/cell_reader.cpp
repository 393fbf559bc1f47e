/*
 * Reads a window back from the X server. connect opens the display, findWindow picks a process's
 * window, and use selects it; shows, pixels and size then read that window. shows and pixels both
 * go through capture, which fetches only the requested rectangle as an XImage and frees it when
 * the pointer goes out of scope. shows compares whether each pixel is zero or not with the font's
 * glyph bits, so the actual colours are never compared.
 */
#include "bench/cell_reader.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <memory>

#include "console/window/font.h"

namespace dravik::bench {
namespace {

// A window may vanish between finding it and asking about it.
int ignoreXErrors(Display*, XErrorEvent*) { return 0; }

}  // namespace

CellReader::~CellReader() {
    if (display_) XCloseDisplay(display_);
}

bool CellReader::connect(const std::string& display) {
    // Installed for the whole process before opening, so a request about a window that has
    // vanished fails quietly instead of reaching the default handler.
    XSetErrorHandler(ignoreXErrors);
    display_ = XOpenDisplay(display.c_str());
    return display_ != nullptr;
}

std::optional<XWindow> CellReader::findWindow(pid_t pid) {
    XWindow root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, DefaultRootWindow(display_), &root, &parent, &children, &count) ||
        !children)
        return std::nullopt;
    std::optional<XWindow> found;
    // Only the root's direct children are searched, and the first viewable one whose reported pid
    // matches wins.
    for (unsigned i = 0; i < count && !found; ++i) {
        XWindowAttributes a;
        if (windowtest::windowPid(display_, children[i]) == pid &&
            XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
            found = children[i];
    }
    XFree(children);
    return found;
}

// Defined here because the header only forward-declares _XImage.
void CellReader::ImageDeleter::operator()(XImage* image) const {
    XDestroyImage(image);
}  // a macro in Xutil.h

std::unique_ptr<XImage, CellReader::ImageDeleter> CellReader::capture(const Rect& area) {
    // Null before use() picks a window, after a failed connect, or when XGetImage fails; callers
    // treat null as unreadable.
    if (!display_ || !window_) return nullptr;
    return std::unique_ptr<XImage, ImageDeleter>(
        XGetImage(display_, window_, area.x, area.y, area.width, area.height, AllPlanes, ZPixmap));
}

bool CellReader::shows(int row, int column, std::u32string_view text) {
    // Height stops at cursorFirstLine, so the cursor's scan lines below it are never read; three
    // characters at column 2 capture a strip 3*glyphWidth wide starting at x = 2*glyphWidth.
    const auto image = capture({column * glyphWidth, row * glyphHeight,
                                static_cast<int>(text.size()) * glyphWidth, cursorFirstLine});
    if (!image) return false;
    for (std::size_t k = 0; k < text.size(); ++k) {
        const Glyph& glyph = glyphFor(text[k]);
        for (int y = 0; y < cursorFirstLine; ++y)
            for (int x = 0; x < glyphWidth; ++x) {
                const bool lit =
                    XGetPixel(image.get(), static_cast<int>(k) * glyphWidth + x, y) != 0;
                // Bit 0x80 >> x is pixel x of the glyph row, so x = 0 tests the top bit and x = 7
                // the lowest.
                if (lit != ((glyph[y] & (0x80u >> x)) != 0)) return false;
            }
    }
    return true;
}

std::vector<unsigned long> CellReader::pixels(const Rect& area) {
    const auto image = capture(area);
    if (!image) return {};
    std::vector<unsigned long> values;
    values.reserve(static_cast<std::size_t>(area.width * area.height));
    for (int y = 0; y < area.height; ++y)
        for (int x = 0; x < area.width; ++x) values.push_back(XGetPixel(image.get(), x, y));
    return values;
}

std::optional<std::pair<int, int>> CellReader::size() {
    XWindowAttributes a;
    if (!display_ || !window_ || !XGetWindowAttributes(display_, window_, &a)) return std::nullopt;
    return std::pair{a.width, a.height};
}

}  // namespace dravik::bench
