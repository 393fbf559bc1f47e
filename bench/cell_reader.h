// Cheap partial reads of a window: one cell or a few cells of a row, straight
// from the X server, without decoding the whole screen.
#pragma once

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/window/window_harness.h"

struct _XImage;

namespace dravik::bench {

// A rectangle of a window, in pixels from its top left corner.
struct Rect {
    int x, y, width, height;
};

class CellReader {
public:
    CellReader() = default;
    ~CellReader();
    CellReader(const CellReader&) = delete;
    CellReader& operator=(const CellReader&) = delete;

    bool connect(const std::string& display);
    // The mapped top-level window of process `pid`, if it has one yet.
    std::optional<XWindow> findWindow(pid_t pid);
    void use(XWindow window) { window_ = window; }

    // Whether the cells from (row, column) on show `text` in light grey on
    // black. The cursor's two scan lines are left out, so a blinking cursor
    // changes nothing. False when the window cannot be read.
    bool shows(int row, int column, std::u32string_view text);
    // Whether cell (row, column) is blank, the cursor's lines left out.
    bool blank(int row, int column) { return shows(row, column, U" "); }

    // The pixel values of `area`, row by row; none when the window cannot be read.
    std::vector<unsigned long> pixels(const Rect& area);
    // The window's width and height inside its border.
    std::optional<std::pair<int, int>> size();

private:
    struct ImageDeleter {
        void operator()(_XImage* image) const;
    };
    std::unique_ptr<_XImage, ImageDeleter> capture(const Rect& area);

    Display* display_ = nullptr;
    XWindow window_ = 0;
};

}  // namespace dravik::bench
