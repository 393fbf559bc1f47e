/*
 * Starts the programs measured beside the game and finds their windows. A Peer forks its command
 * and connects its own CellReader. It then polls every millisecond, for up to ten seconds, until
 * the child's mapped window appears, and points the reader at it. gridOf recovers xterm's cell
 * layout from its window size for per-cell reads.
 */
#include "bench/peers.h"

#include <algorithm>
#include <thread>

#include "console/console.h"

namespace dravik::bench {

using namespace std::chrono_literals;

Peer::Peer(const Settings& settings, std::string programName,
           const std::vector<std::string>& command)
    : name(std::move(programName)), process(command, settings.display) {
    if (!reader.connect(settings.display))
        throw BrokenMeasurement{"cannot connect to display " + settings.display};
    const auto deadline = Clock::now() + 10s;
    std::optional<XWindow> found;
    while (!(found = reader.findWindow(process.pid()))) {
        // A child that has already ended, as when exec fails, stops the wait at once instead of at
        // the deadline.
        if (process.ended())
            throw BrokenMeasurement{name +
                                    " ended before it opened its window (is it installed?)"};
        if (Clock::now() > deadline) throw BrokenMeasurement{name + " opened no window"};
        std::this_thread::sleep_for(1ms);
    }
    window = *found;
    reader.use(window);
}

std::vector<std::string> xtermEchoing() {
    return {"xterm", "-bc", "-geometry", "80x25+0+0", "-e", "cat"};
}

std::vector<std::string> xtermPrinting() {
    return {"xterm", "-bc", "-geometry", "80x25+0+0", "-e", "sh", "-c", "printf x; exec cat"};
}

std::optional<CellGrid> gridOf(std::pair<int, int> size) {
    // Two borders that both left whole cells would differ by a multiple of
    // 200 pixels (twice the difference divides by 80 and by 25), so the
    // narrowest one is the one.
    const auto [width, height] = size;
    for (int border = 0; 2 * border < std::min(width, height); ++border) {
        const int across = width - 2 * border, down = height - 2 * border;
        // For a 644x404 window, borders 0 and 1 leave widths that 80 does not divide. Border 2
        // leaves 640x400, which gives 8x16 cells.
        if (across % screenColumns == 0 && down % screenRows == 0)
            return CellGrid{border, across / screenColumns, down / screenRows};
    }
    return std::nullopt;
}

std::vector<std::string> floorProgram() { return {DRAVIK2_BENCH_FLOOR_BINARY, "900", "0"}; }

bool oneColour(const std::vector<unsigned long>& pixels) {
    // An empty read is not one colour, so a failed capture never passes for a blank cell.
    return !pixels.empty() && std::all_of(pixels.begin(), pixels.end(),
                                          [&](unsigned long p) { return p == pixels[0]; });
}

}  // namespace dravik::bench
