/*
 * Reads figures about another process from /proc. contextSwitches and runSeconds add up per-thread
 * status and schedstat files found under /proc/<pid>/task. They give nullopt when that directory
 * cannot be listed, as once the process has gone. The peak resident size comes from the process's
 * own status file. childRunning searches the children lists of this process's threads.
 */
#include "bench/process_stats.h"

#include <fstream>
#include <string>

namespace dravik::bench {
namespace fs = std::filesystem;
namespace {

// The value of a "Name:  value" line of a status file.
std::optional<long long> statusField(const fs::path& status, std::string_view name) {
    std::ifstream in(status);
    std::string line;
    while (std::getline(in, line))
        if (line.starts_with(name) && line.size() > name.size() && line[name.size()] == ':')
            return std::stoll(line.substr(name.size() + 1));
    return std::nullopt;
}

}  // namespace

std::optional<long long> contextSwitches(pid_t pid) {
    std::error_code error;
    long long switches = 0;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        const auto voluntary = statusField(task.path() / "status", "voluntary_ctxt_switches");
        const auto involuntary = statusField(task.path() / "status", "nonvoluntary_ctxt_switches");
        // A thread whose status lacks either field, as when it ended during the scan, adds nothing
        // instead of failing the sum.
        if (voluntary && involuntary) switches += *voluntary + *involuntary;
    }
    if (error) return std::nullopt;
    return switches;
}

std::optional<double> runSeconds(pid_t pid) {
    std::error_code error;
    long long nanoseconds = 0;
    for (const auto& task :
         fs::directory_iterator("/proc/" + std::to_string(pid) + "/task", error)) {
        std::ifstream schedstat(task.path() / "schedstat");
        long long onCpu = 0;
        // The first schedstat number is time on a CPU in nanoseconds; an unreadable file adds
        // nothing.
        if (schedstat >> onCpu) nanoseconds += onCpu;
    }
    if (error) return std::nullopt;
    return static_cast<double>(nanoseconds) / 1e9;
}

std::optional<long> peakResidentKib(pid_t pid) {
    const auto kib = statusField("/proc/" + std::to_string(pid) + "/status", "VmHWM");
    if (!kib) return std::nullopt;
    return static_cast<long>(*kib);
}

std::optional<pid_t> childRunning(const fs::path& executable) {
    std::error_code error;
    // Each thread keeps its own children list, so all of this process's threads are searched.
    for (const auto& task : fs::directory_iterator("/proc/self/task", error)) {
        std::ifstream children(task.path() / "children");
        pid_t child;
        while (children >> child) {
            const fs::path exe =
                fs::read_symlink("/proc/" + std::to_string(child) + "/exe", error);
            // Matching the exe link finds the child only once it has exec'd, since before that the
            // link still names this benchmark.
            if (!error && exe == executable) return child;
        }
    }
    return std::nullopt;
}

}  // namespace dravik::bench
