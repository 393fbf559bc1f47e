// What /proc tells about another process.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>

namespace dravik::bench {

// The context switches of all its threads, voluntary and involuntary.
std::optional<long long> contextSwitches(pid_t pid);
// The time all its threads have run on a CPU, to the nanosecond (schedstat).
std::optional<double> runSeconds(pid_t pid);
// The peak resident set size (VmHWM) in KiB.
std::optional<long> peakResidentKib(pid_t pid);
// The child of this process that runs `executable`, once it has exec'd it.
std::optional<pid_t> childRunning(const std::filesystem::path& executable);

}  // namespace dravik::bench
