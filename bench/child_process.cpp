/*
 * Starts a command in a forked child with DISPLAY set and its standard streams on /dev/null, and
 * stops it on destruction. reaped_ records whether waitpid has collected the child. The
 * constructor sets it when fork fails, and ended() polls without blocking. The destructor sends
 * SIGTERM, polls ended() for up to two seconds, then sends SIGKILL and does a blocking wait.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace dravik::bench {

ChildProcess::ChildProcess(const std::vector<std::string>& command, const std::string& display) {
    std::vector<std::string> args = command;
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_ = fork();
    if (pid_ == 0) {
        // Makes the kernel kill the child when the benchmark dies, so no peer outlives it.
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        setenv("DISPLAY", display.c_str(), 1);
        const int devNull = open("/dev/null", O_RDWR);
        dup2(devNull, STDIN_FILENO);
        dup2(devNull, STDOUT_FILENO);
        dup2(devNull, STDERR_FILENO);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    reaped_ = pid_ < 0;
}

ChildProcess::~ChildProcess() {
    if (ended()) return;
    // SIGTERM first, so that xterm takes its terminal's entry out of utmp.
    kill(pid_, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!ended() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (reaped_) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
}

bool ChildProcess::ended() {
    if (!reaped_ && waitpid(pid_, nullptr, WNOHANG) == pid_) reaped_ = true;
    return reaped_;
}

}  // namespace dravik::bench
