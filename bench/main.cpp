// The benchmark: how fast a typed key shows, what the program costs while it
// waits, how fast it opens and how much memory it holds, in its window and
// beside the same figures of xterm and of a bare Xlib window in the same run;
// and on a console without a window, how fast the game plays and what a draw
// costs.
//
//   dravik2_bench [--short]
//
// Uses $DISPLAY, or an Xvfb of its own when none is set. Exits 1 only when a
// measurement could not be made, never because a figure misses its target.
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <exception>
#include <fstream>
#include <string>
#include <thread>

#include "bench/figures.h"
#include "tests/support/window/window_harness.h"

namespace dravik::bench {

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double milliseconds(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank =
        static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

namespace {

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "?" : one;
}

// A Markdown table; the columns of figures are aligned right.
void printTable(const std::vector<Figure>& figures) {
    struct Column {
        std::string head;
        bool right;
        std::string Figure::*field;
    };
    const std::vector<Column> columns = {
        {"Measure", false, &Figure::measure}, {"dravik2", true, &Figure::value},
        {"xterm", true, &Figure::xterm},      {"floor", true, &Figure::floor},
        {"x xterm", true, &Figure::ratio},    {"Target", false, &Figure::target},
    };
    std::vector<std::vector<std::string>> rows = {{}};
    for (const Column& c : columns) rows[0].push_back(c.head);
    rows[0].push_back("");
    for (const Figure& f : figures) {
        std::vector<std::string>& row = rows.emplace_back();
        for (const Column& c : columns) row.push_back(f.*c.field);
        row.push_back(f.target.empty() ? "" : f.met ? "met" : "missed");
    }
    std::vector<int> widths(rows[0].size(), 6);
    for (const auto& row : rows)
        for (std::size_t i = 0; i < row.size(); ++i)
            widths[i] = std::max(widths[i], static_cast<int>(row[i].size()));
    const auto print = [&](const std::vector<std::string>& row) {
        for (std::size_t i = 0; i < row.size(); ++i) {
            const bool right = i < columns.size() && columns[i].right;
            std::printf("| %*s ", right ? widths[i] : -widths[i], row[i].c_str());
        }
        std::printf("|\n");
    };
    print(rows[0]);
    for (std::size_t i = 0; i < widths.size(); ++i) {
        const bool right = i < columns.size() && columns[i].right;
        std::printf(
            "|%s%s",
            std::string(static_cast<std::size_t>(widths[i]) + (right ? 1 : 2), '-').c_str(),
            right ? ":" : "");
    }
    std::printf("|\n");
    for (std::size_t r = 1; r < rows.size(); ++r) print(rows[r]);
}

int run(int argc, char** argv) {
    Settings settings;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--short") == 0) {
            settings.quick = true;
        } else {
            std::fprintf(stderr, "usage: %s [--short]\n", argv[0]);
            return 2;
        }
    }
    settings.display = windowtest::defaultDisplay();
    if (settings.display.empty())
        throw BrokenMeasurement{"no X display: set DISPLAY or install Xvfb"};
    const std::string loadBefore = loadAverage();

    std::vector<Figure> figures = windowFigures(settings);
    for (Figure& f : gameFigures(settings)) figures.push_back(std::move(f));

    std::printf(
        "dravik2 benchmark%s: %u cores, load average %s before and %s after, display %s\n\n",
        settings.quick ? " (short run, figures only indicative)" : "",
        std::thread::hardware_concurrency(), loadBefore.c_str(), loadAverage().c_str(),
        settings.display.c_str());
    printTable(figures);
    return 0;
}

}  // namespace
}  // namespace dravik::bench

int main(int argc, char** argv) {
    try {
        return dravik::bench::run(argc, argv);
    } catch (const dravik::bench::BrokenMeasurement& broken) {
        std::fprintf(stderr, "dravik2_bench: measurement failed: %s\n", broken.what.c_str());
        return 1;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "dravik2_bench: measurement failed: %s\n", error.what());
        return 1;
    }
}
