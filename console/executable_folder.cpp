#include <sys/auxv.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "console/host.h"

namespace dravik {

namespace {

namespace fs = std::filesystem;

// The path the executable was started by, resolved, and the file it named.
// Taken before main, while the working folder is still the one that a
// relative path was given against.
struct StartPath {
    fs::path path;      // empty when it could not be taken
    std::string error;  // why it could not
    dev_t device = 0;
    ino_t inode = 0;
};

StartPath takeStartPath() {
    StartPath start;
    const auto* name = reinterpret_cast<const char*>(getauxval(AT_EXECFN));
    if (name == nullptr) {
        start.error = "the system gave no path it was started by";
        return start;
    }
    std::error_code error;
    fs::path path = fs::canonical(name, error);
    struct stat status {};
    if (!error && stat(path.c_str(), &status) != 0) error.assign(errno, std::generic_category());
    if (error) {
        start.error = std::string(name) + ": " + error.message();
        return start;
    }
    start.path = std::move(path);
    start.device = status.st_dev;
    start.inode = status.st_ino;
    return start;
}

const StartPath startPath = takeStartPath();

}  // namespace

std::optional<fs::path> executableFolder(std::string& error) {
    std::error_code linkError;
    const fs::path file = fs::read_symlink("/proc/self/exe", linkError);
    if (!linkError) return file.parent_path();
    // Without /proc (a sandbox, a chroot) the path it was started by serves, as
    // long as it still leads to this very executable: it does not follow a
    // rename, and another file may have taken the name since.
    const auto notFound = [&](const std::string& reason) {
        error = "/proc/self/exe: " + linkError.message() + "; " + reason;
        return std::nullopt;
    };
    if (startPath.path.empty()) return notFound(startPath.error);
    struct stat status {};
    if (stat(startPath.path.c_str(), &status) != 0) {
        const int failure = errno;
        return notFound(startPath.path.string() + ": " + std::generic_category().message(failure));
    }
    if (status.st_dev != startPath.device || status.st_ino != startPath.inode) {
        return notFound(startPath.path.string() + " is no longer this program");
    }
    return startPath.path.parent_path();
}

}  // namespace dravik
