// The benchmark's figures and the table they are printed in.
#pragma once

#include <chrono>
#include <string>
#include <vector>

namespace dravik::bench {

using Clock = std::chrono::steady_clock;

// One row of the table: the game's figure and, where they are measured the
// same way, xterm's and the floor program's, and the game's over xterm's.
struct Figure {
    std::string measure;
    std::string value;                               // the game's
    std::string xterm = {}, floor = {}, ratio = {};  // empty where not measured
    std::string target = {};                         // empty when the figure has none
    bool met = true;
};

// A measurement that could not be made: the benchmark itself is broken.
struct BrokenMeasurement {
    std::string what;
};

struct Settings {
    bool quick = false;  // --short: proves every measurement works, in a few seconds
    std::string display;
};

std::vector<Figure> windowFigures(const Settings& settings);
std::vector<Figure> gameFigures(const Settings& settings);

std::string fixed(double value, int decimals);
double milliseconds(Clock::duration d);
// The nearest-rank percentile of unsorted samples, p from 0 to 100.
double percentile(std::vector<double> samples, double p);

}  // namespace dravik::bench
