/*
 * Opens one file, reads and writes 4-byte little-endian floats at 1-based byte positions, and
 * turns errno values into the console's file error numbers, whose text fileErrorMessage gives.
 * open must succeed before read or write, and both check the descriptor and the access mode that
 * open kept. write first reads the old bytes, so that after a short write it can put back as much
 * as the access mode allows. The destructor also runs close, which resets the descriptor so the
 * object can be opened again.
 */
#include "console/byte_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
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

// Maps the errno of the last failed open attempt. Anything not listed, including the EISDIR set
// for a directory, reports as file not found.
int openError(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR: return pathNotFound;
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY: return permissionDenied;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM: return deviceUnavailable;
        default: return fileNotFound;
    }
}

// Maps errno from fstat, pread or pwrite. Errors about the offset, or about a file that has no
// positions, report as a bad file mode.
int accessError(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EAGAIN: return permissionDenied;
        case EINVAL:
        case ESPIPE:
        case EOVERFLOW: return badFileMode;
        default: return pathFileAccessError;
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

// Reads the field at `offset`; `inside` counts its bytes before the end of the
// file, the rest stay as they are. Gives 0, else errno.
int readField(int fd, off_t offset, Bytes& bytes, std::size_t& inside) {
    inside = 0;
    // pread may return fewer bytes than asked, so the loop continues from `inside`. A count of
    // zero means end of file and leaves the remaining bytes untouched.
    while (inside < bytes.size()) {
        const ssize_t count = pread(fd, bytes.data() + inside, bytes.size() - inside,
                                    offset + static_cast<off_t>(inside));
        if (count < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (count == 0) break;
        inside += static_cast<std::size_t>(count);
    }
    return 0;
}

// One pwrite, retried only when interrupted before writing anything.
ssize_t writeBytes(int fd, const unsigned char* bytes, std::size_t size, off_t offset) {
    ssize_t count;
    do {
        count = pwrite(fd, bytes, size, offset);
    } while (count < 0 && errno == EINTR);
    return count;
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
    // Only one file is open at a time. A second open without close fails, so the open descriptor
    // is kept rather than overwritten.
    if (isOpen()) return fileAlreadyOpen;
    struct Attempt {
        int flags;
        Access access;
    };
    // O_NONBLOCK: a FIFO or device of that name must not hang the game.
    constexpr int common = O_CLOEXEC | O_NONBLOCK;
    // The attempts run in this order. The first one creates a missing file, the second opens files
    // that cannot be written, and the third opens files that cannot be read.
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
        // A directory can be opened read-only, so it is rejected here and the loop goes on to the
        // next attempt.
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
    // Position 1 is offset 0, so position 5 covers offsets 4 to 7.
    if (position < 1) return badFileMode;
    // Zeroed first, so bytes past the end of the file read as zero.
    Bytes bytes{};
    std::size_t inside = 0;
    if (const int error = readField(fd_, static_cast<off_t>(position) - 1, bytes, inside)) {
        return accessError(error);
    }
    into = fromLittleEndian(bytes);
    return 0;
}

int ByteFile::write(int position, float value) {
    if (!isOpen()) return badFileNameOrNumber;
    if (access_ == Access::ReadOnly) return pathFileAccessError;
    if (position < 1) return badFileMode;
    const off_t offset = static_cast<off_t>(position) - 1;
    // What the field holds now, to put back after a short write; a file opened
    // for writing only cannot tell, so only its length is put back.
    struct stat status {};
    // The length taken here is the one restored when a short write has grown the file.
    if (fstat(fd_, &status) != 0) return accessError(errno);
    const bool regular = S_ISREG(status.st_mode);
    Bytes before{};
    std::size_t inside = 0;
    // Other cases leave `inside` at 0, so nothing is written back.
    if (regular && access_ == Access::ReadWrite) {
        if (const int error = readField(fd_, offset, before, inside)) return accessError(error);
    }
    const Bytes bytes = littleEndian(value);
    const ssize_t count = writeBytes(fd_, bytes.data(), bytes.size(), offset);
    if (count < 0) return accessError(errno);
    const auto written = static_cast<std::size_t>(count);
    if (written == bytes.size()) return 0;
    if (regular) {
        // Only the old bytes that both existed and were overwritten are put back. For example,
        // inside 4 and written 2 restores 2 bytes. The result is ignored because the call already
        // fails.
        writeBytes(fd_, before.data(), std::min(inside, written), offset);
        // For example, size 5, offset 4 and count 2 give 6, which is more than 5, so the file is
        // cut back to 5 bytes.
        if (offset + count > status.st_size) {
            int truncated;
            do {
                truncated = ftruncate(fd_, status.st_size);
            } while (truncated != 0 && errno == EINTR);
        }
    }
    return pathFileAccessError;
}

void ByteFile::close() {
    if (!isOpen()) return;
    ::close(fd_);
    // Resetting the descriptor makes isOpen false, so a later open works and the destructor does
    // not close it twice.
    fd_ = -1;
}

}  // namespace dravik
