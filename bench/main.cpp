// The benchmark: how fast a typed key shows, what the program costs while it
// waits, how fast it opens and how much memory it holds, in its window; and on
// a console without a window, how fast the game plays and what a draw costs.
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
#include "tests/window/window_harness.h"

namespace dravik::bench {

std::string fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

double milliseconds(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double percentile(std::vector<double> samples, double p) {
    if (samples.empty()) return 0;
    std::sort(samples.begin(), samples.end());
    const auto rank = static_cast<std::size_t>(std::ceil(p / 100 * static_cast<double>(samples.size())));
    return samples[std::clamp<std::size_t>(rank, 1, samples.size()) - 1];
}

namespace {

std::string loadAverage() {
    std::ifstream in("/proc/loadavg");
    std::string one;
    in >> one;
    return one.empty() ? "?" : one;
}

void printTable(const std::vector<Figure>& figures) {
    std::size_t measureWidth = 7, valueWidth = 5, targetWidth = 6;
    for (const Figure& f : figures) {
        measureWidth = std::max(measureWidth, f.measure.size());
        valueWidth = std::max(valueWidth, f.value.size());
        targetWidth = std::max(targetWidth, f.target.size());
    }
    const auto row = [&](const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
        std::printf("| %-*s | %*s | %-*s | %-6s |\n", static_cast<int>(measureWidth), a.c_str(),
                    static_cast<int>(valueWidth), b.c_str(), static_cast<int>(targetWidth), c.c_str(), d.c_str());
    };
    row("Measure", "Value", "Target", "");
    std::printf("|%s|%s:|%s|--------|\n", std::string(measureWidth + 2, '-').c_str(),
                std::string(valueWidth + 1, '-').c_str(), std::string(targetWidth + 2, '-').c_str());
    for (const Figure& f : figures) row(f.measure, f.value, f.target, f.target.empty() ? "" : f.met ? "met" : "missed");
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
    if (settings.display.empty()) throw BrokenMeasurement{"no X display: set DISPLAY or install Xvfb"};
    const std::string loadBefore = loadAverage();

    std::vector<Figure> figures = windowFigures(settings);
    for (Figure& f : gameFigures(settings)) figures.push_back(std::move(f));

    std::printf("dravik2 benchmark%s: %u cores, load average %s before and %s after, display %s\n\n",
                settings.quick ? " (short run, figures only indicative)" : "", std::thread::hardware_concurrency(),
                loadBefore.c_str(), loadAverage().c_str(), settings.display.c_str());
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
