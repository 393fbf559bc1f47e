// A test that starts a program in its window on the test display.
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/support/deadline.h"
#include "tests/support/window/window_harness.h"

namespace dravik::windowtest {

class WindowProgramTest : public testing::Test {
protected:
    // Starts `binary` and waits for its window.
    void launch(const char* binary, const Launch& how = {}) {
        launchOn(defaultDisplay(), binary, how);
    }

    // The same on an Xvfb of the test's own, started with `xvfbArguments`.
    void launchOnOwnDisplay(const char* binary, std::vector<std::string> xvfbArguments,
                            const Launch& how = {}) {
        ownDisplay_.emplace(std::move(xvfbArguments));
        ASSERT_FALSE(ownDisplay_->name().empty()) << "Xvfb did not start";
        launchOn(ownDisplay_->name(), binary, how);
    }

private:
    void launchOn(const std::string& display, const char* binary, const Launch& how) {
        ASSERT_TRUE(app.connect(display)) << "no X display with XTest at \"" << display << "\"";
        ASSERT_TRUE(app.start(binary, how));
        std::string problem;
        ASSERT_TRUE(app.waitForWindow(test::deadline, problem)) << problem;
    }

    std::optional<VirtualDisplay> ownDisplay_;  // outlives the program and its connection

protected:
    WindowProgram app;
};

}  // namespace dravik::windowtest
