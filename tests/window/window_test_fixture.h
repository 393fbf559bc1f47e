// A test that starts a program in its window on the test display.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "tests/support/window/window_harness.h"

namespace dravik::windowtest {

class WindowProgramTest : public testing::Test {
protected:
    void launch(const char* binary, const Launch& how = {}) {
        const std::string display = defaultDisplay();
        ASSERT_TRUE(app.connect(display)) << "no X display with XTest at \"" << display << "\"";
        ASSERT_TRUE(app.start(binary, how));
        std::string problem;
        ASSERT_TRUE(app.waitForWindow(10s, problem)) << problem;
    }

    WindowProgram app;
};

}  // namespace dravik::windowtest
