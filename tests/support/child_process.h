// Runs a body in a forked child, so that what it changes in the process (its
// user, limits, signal dispositions, mounts) does not leak into the tests.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

namespace dravik::test {

// Gives the text that `body` returned in the child; nullopt when it returned
// nullopt, its way of saying that it could not set itself up (the test is
// then skipped). A child that does not end by returning fails the test.
inline std::optional<std::string> fromChild(
    const std::function<std::optional<std::string>()>& body) {
    constexpr int notSetUp = 3;
    int channel[2];
    if (pipe(channel) != 0) throw std::runtime_error("pipe failed");
    const pid_t child = fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        close(channel[0]);
        const std::optional<std::string> result = body();
        if (!result) _exit(notSetUp);
        for (std::size_t sent = 0; sent < result->size();) {
            const ssize_t count = write(channel[1], result->data() + sent, result->size() - sent);
            if (count <= 0) _exit(4);
            sent += static_cast<std::size_t>(count);
        }
        _exit(0);
    }
    close(channel[1]);
    std::string result;
    char buffer[256];
    for (ssize_t count; (count = read(channel[0], buffer, sizeof buffer)) > 0;) {
        result.append(buffer, static_cast<std::size_t>(count));
    }
    close(channel[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == notSetUp) return std::nullopt;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child status " << status;
    return result;
}

}  // namespace dravik::test
