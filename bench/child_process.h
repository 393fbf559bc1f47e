// A program the benchmark starts itself, beside the game.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace dravik::bench {

class ChildProcess {
public:
    // Runs `command` (looked up in PATH) on `display`, its output thrown away.
    ChildProcess(const std::vector<std::string>& command, const std::string& display);
    ~ChildProcess();  // ends it if it still runs
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }
    // Whether it has ended already: it could not be started, or it died.
    bool ended();

private:
    pid_t pid_ = -1;
    bool reaped_ = false;
};

}  // namespace dravik::bench
