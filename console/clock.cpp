/*
 * Gives the local time of day in seconds since midnight, snapped to ticks of 18.2 per second.
 */
#include <cmath>
#include <ctime>

#include "console/host.h"

namespace dravik {

double localClockSeconds() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local{};
    localtime_r(&now.tv_sec, &local);
    const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                           static_cast<double>(now.tv_nsec) / 1e9;
    constexpr double ticksPerSecond = 18.2;
    // For example, 10.03 seconds gives 182.546 ticks, which rounds to 183 ticks, or about 10.055
    // seconds.
    const double ticks = std::round(seconds * ticksPerSecond);
    return static_cast<float>(ticks / ticksPerSecond);
}

}  // namespace dravik
