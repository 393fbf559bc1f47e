// Cheap partial reads of the program's window: one cell or a few cells of a
// row, straight from the X server, without decoding the whole screen.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "tests/window/window_harness.h"

namespace dravik::bench {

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

private:
    Display* display_ = nullptr;
    XWindow window_ = 0;
};

}  // namespace dravik::bench
