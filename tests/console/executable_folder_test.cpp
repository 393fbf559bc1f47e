// Where the console finds the program's folder: through /proc while there is
// one, else by the path the program was started by.
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "tests/support/child_process.h"

namespace dravik {
namespace {

namespace fs = std::filesystem;

// Gives this process a mount namespace of its own with an empty /proc. Its
// mounts are made private first, so the empty /proc never reaches the system's.
bool hideProc() {
    return unshare(CLONE_NEWNS) == 0 && mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           mount("none", "/proc", "tmpfs", 0, nullptr) == 0;
}

constexpr std::string_view cannotHideProc = "cannot hide /proc";

TEST(ExecutableFolder, IsTheFolderOfTheTestProgramWhateverTheWorkingDirectory) {
    const auto before = fs::current_path();
    fs::current_path("/");
    std::string error;
    const auto folder = executableFolder(error);
    fs::current_path(before);
    ASSERT_TRUE(folder) << error;
    EXPECT_TRUE(folder->is_absolute());
    EXPECT_TRUE(fs::is_regular_file(*folder / "console_tests")) << *folder;
}

TEST(ExecutableFolder, IsFoundWithoutProc) {
    std::string error;
    const auto expected = executableFolder(error);
    ASSERT_TRUE(expected) << error;
    const auto found = test::fromChild([]() -> std::optional<std::string> {
        if (!hideProc()) return std::nullopt;
        if (fs::exists("/proc/self/exe")) return "/proc is still there";
        if (chdir("/") != 0) return "cannot change folder";
        std::string reason;
        const auto folder = executableFolder(reason);
        return folder ? folder->string() : "not found: " + reason;
    });
    if (!found) GTEST_SKIP() << cannotHideProc;
    EXPECT_EQ(*found, expected->string());
}

}  // namespace
}  // namespace dravik
