// Where the console finds the program's folder: through /proc while there is
// one, else by the path the program was started by, as long as that still
// leads to it. A folder that cannot be found fails just that opening.
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include "console/host.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_folder.h"

namespace dravik {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Gives this process a mount namespace of its own with an empty /proc. Its
// mounts are made private first, so the empty /proc never reaches the system's.
bool hideProc() {
    return unshare(CLONE_NEWNS) == 0 &&
           mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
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

// The probe program, started in a child, its input and output on a socket.
class Probe {
public:
    // Starts the program by `path` (absolute, or relative to `workingFolder`)
    // in `workingFolder`, with /proc hidden when asked.
    Probe(const fs::path& workingFolder, const fs::path& path, bool withoutProc) {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            throw std::runtime_error("socketpair failed");
        }
        const std::string program = path.string();
        child_ = fork();
        if (child_ < 0) throw std::runtime_error("fork failed");
        if (child_ == 0) {
            dup2(ends[1], STDIN_FILENO);
            dup2(ends[1], STDOUT_FILENO);
            std::string_view failure = "cannot start the probe";
            if (withoutProc && !hideProc()) {
                failure = cannotHideProc;
            } else if (chdir(workingFolder.c_str()) == 0) {
                execl(program.c_str(), program.c_str(), nullptr);
            }
            if (write(STDOUT_FILENO, failure.data(), failure.size()) < 0) _exit(126);
            _exit(write(STDOUT_FILENO, "\n", 1) < 0 ? 126 : 127);
        }
        close(ends[1]);
        socket_ = ends[0];
    }

    // Its input ends, which ends it; it is killed in case it does not.
    ~Probe() {
        close(socket_);
        kill(child_, SIGKILL);
        waitpid(child_, nullptr, 0);
    }

    Probe(const Probe&) = delete;
    Probe& operator=(const Probe&) = delete;

    void send(std::string_view line) {
        const std::string text = std::string(line) + '\n';
        EXPECT_EQ(::send(socket_, text.data(), text.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(text.size()));
    }

    // The next line it prints, without its line end; empty (and a failure)
    // when none comes before the deadline.
    std::string line() {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            if (const auto end = buffered_.find('\n'); end != std::string::npos) {
                std::string line = buffered_.substr(0, end);
                buffered_.erase(0, end + 1);
                return line;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            pollfd ready{socket_, POLLIN, 0};
            char chunk[256];
            ssize_t count = 0;
            if (left.count() <= 0 || poll(&ready, 1, static_cast<int>(left.count())) <= 0 ||
                (count = read(socket_, chunk, sizeof chunk)) <= 0) {
                ADD_FAILURE() << "the probe printed no further line; it had printed \""
                              << buffered_ << '"';
                return {};
            }
            buffered_.append(chunk, static_cast<std::size_t>(count));
        }
    }

private:
    pid_t child_ = -1;
    int socket_ = -1;
    std::string buffered_;
};

class MovedFolder : public ::testing::Test {
protected:
    // Puts a fresh copy of the probe program into a new `folder`.
    static void copyProbe(const fs::path& folder) {
        fs::create_directory(folder);
        fs::copy_file(DRAVIK_FOLDER_PROBE, folder / "probe");
    }

    // What the probe leaves after an opening: 1 at position 4.
    static bool holdsOneWrite(const fs::path& file) {
        return fs::is_regular_file(file) && fs::file_size(file) == 7;
    }

    const test::TempFolder temporary{"dravik-folder"};
    const fs::path root = fs::canonical(temporary.path());
    const fs::path first = root / "a";
    const fs::path second = root / "b";
};

TEST_F(MovedFolder, IsFollowedAtTheNextOpening) {
    copyProbe(first);
    Probe probe(root, first / "probe", false);
    ASSERT_EQ(probe.line(), first.string());
    fs::rename(first, second);
    probe.send("open");
    EXPECT_EQ(probe.line(), "boxes:");
    EXPECT_EQ(probe.line(), second.string());
    EXPECT_TRUE(holdsOneWrite(second / "hiscore.dat"));
    EXPECT_FALSE(fs::exists(first));
}

// Started by a relative path; the probe then works in "/".
TEST_F(MovedFolder, WithoutProcAFolderMovedAwayIsPathNotFoundAndTheGameGoesOn) {
    copyProbe(first);
    Probe probe(root, "a/probe", true);
    const std::string started = probe.line();
    if (started == cannotHideProc) GTEST_SKIP() << cannotHideProc;
    ASSERT_EQ(started, first.string());
    probe.send("open");
    EXPECT_EQ(probe.line(), "boxes:");
    EXPECT_EQ(probe.line(), first.string());
    EXPECT_TRUE(holdsOneWrite(first / "hiscore.dat"));

    // Another copy of the program takes the old name: not the one running.
    fs::rename(first, second);
    fs::remove(second / "hiscore.dat");
    copyProbe(first);
    probe.send("open");
    EXPECT_EQ(probe.line(), "boxes: 76 52");
    EXPECT_EQ(probe.line().rfind("not found: ", 0), 0u);
    EXPECT_FALSE(fs::exists(first / "hiscore.dat"));
    EXPECT_FALSE(fs::exists(second / "hiscore.dat"));

    // Back under its name, it is found again.
    fs::remove_all(first);
    fs::rename(second, first);
    probe.send("open");
    EXPECT_EQ(probe.line(), "boxes:");
    EXPECT_EQ(probe.line(), first.string());
    EXPECT_TRUE(holdsOneWrite(first / "hiscore.dat"));
}

}  // namespace
}  // namespace dravik
