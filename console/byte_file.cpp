#include "console/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cstdint>

namespace dravik {

namespace {

constexpr int badFileNameOrNumber = 52;
constexpr int fileNotFound = 53;
constexpr int badFileMode = 54;
constexpr int fileAlreadyOpen = 55;
constexpr int deviceUnavailable = 68;
constexpr int permissionDenied = 70;
constexpr int pathFileAccessError = 75;
constexpr int pathNotFound = 76;

int openError(int error) {
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        return pathNotFound;
    case EACCES:
    case EPERM:
    case EROFS:
    case ETXTBSY:
        return permissionDenied;
    case ENXIO:
    case ENODEV:
    case ENOMEDIUM:
        return deviceUnavailable;
    default:
        return fileNotFound;
    }
}

int accessError(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
    case EAGAIN:
        return permissionDenied;
    case EINVAL:
    case ESPIPE:
    case EOVERFLOW:
        return badFileMode;
    default:
        return pathFileAccessError;
    }
}

using Bytes = std::array<unsigned char, 4>;

Bytes littleEndian(float value) {
    const auto bits = std::bit_cast<std::uint32_t>(value);
    return {static_cast<unsigned char>(bits), static_cast<unsigned char>(bits >> 8),
            static_cast<unsigned char>(bits >> 16), static_cast<unsigned char>(bits >> 24)};
}

float fromLittleEndian(const Bytes& bytes) {
    const std::uint32_t bits = std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                               std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24;
    return std::bit_cast<float>(bits);
}

}  // namespace

std::string_view fileErrorMessage(int number) {
    switch (number) {
    case badFileNameOrNumber: return "Bad file name or number";
    case fileNotFound: return "File not found";
    case badFileMode: return "Bad file mode";
    case fileAlreadyOpen: return "File already open";
    case deviceUnavailable: return "Device unavailable";
    case permissionDenied: return "Permission denied";
    case pathFileAccessError: return "Path/File access error";
    case pathNotFound: return "Path not found";
    default: return "Unknown error";
    }
}

ByteFile::~ByteFile() { close(); }

int ByteFile::open(const std::filesystem::path& path) {
    if (isOpen()) return fileAlreadyOpen;
    struct Attempt {
        int flags;
        Access access;
    };
    // O_NONBLOCK: a FIFO or device of that name must not hang the game.
    constexpr int common = O_CLOEXEC | O_NONBLOCK;
    constexpr std::array<Attempt, 3> attempts = {{
        {O_RDWR | O_CREAT | common, Access::ReadWrite},
        {O_RDONLY | common, Access::ReadOnly},
        {O_WRONLY | O_CREAT | common, Access::WriteOnly},
    }};
    int error = 0;
    for (const Attempt& attempt : attempts) {
        int fd;
        do {
            fd = ::open(path.c_str(), attempt.flags, 0666);
        } while (fd < 0 && errno == EINTR);
        if (fd < 0) {
            error = errno;
            continue;
        }
        struct stat status {};
        if (fstat(fd, &status) == 0 && S_ISDIR(status.st_mode)) {
            ::close(fd);
            error = EISDIR;
            continue;
        }
        fd_ = fd;
        access_ = attempt.access;
        return 0;
    }
    return openError(error);
}

int ByteFile::read(int position, float& into) {
    if (!isOpen()) return badFileNameOrNumber;
    if (access_ == Access::WriteOnly) return pathFileAccessError;
    if (position < 1) return badFileMode;
    const off_t offset = static_cast<off_t>(position) - 1;
    Bytes bytes{};
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t count = pread(fd_, bytes.data() + done, bytes.size() - done,
                                    offset + static_cast<off_t>(done));
        if (count < 0) {
            if (errno == EINTR) continue;
            return accessError(errno);
        }
        if (count == 0) break;  // the end of the file: the rest stays zero
        done += static_cast<std::size_t>(count);
    }
    into = fromLittleEndian(bytes);
    return 0;
}

int ByteFile::write(int position, float value) {
    if (!isOpen()) return badFileNameOrNumber;
    if (access_ == Access::ReadOnly) return pathFileAccessError;
    if (position < 1) return badFileMode;
    const off_t offset = static_cast<off_t>(position) - 1;
    const Bytes bytes = littleEndian(value);
    ssize_t count;
    do {
        count = pwrite(fd_, bytes.data(), bytes.size(), offset);
    } while (count < 0 && errno == EINTR);
    if (count < 0) return accessError(errno);
    if (static_cast<std::size_t>(count) != bytes.size()) return pathFileAccessError;
    return 0;
}

void ByteFile::close() {
    if (!isOpen()) return;
    ::close(fd_);
    fd_ = -1;
}

}  // namespace dravik
