// File 1: 4-byte access at 1-based byte positions, failures as error numbers.
#pragma once

#include <filesystem>
#include <string_view>

#include "console/host_only.h"

namespace dravik {

// The error of an opening whose folder cannot be found.
inline constexpr int pathNotFound = 76;

// The message of a file error number, e.g. 53 "File not found".
std::string_view fileErrorMessage(int number);

// Each operation returns 0 on success, else the error number.
class ByteFile {
public:
    ByteFile() = default;
    ~ByteFile();
    ByteFile(const ByteFile&) = delete;
    ByteFile& operator=(const ByteFile&) = delete;

    // For reading and writing, else reading only, else writing only; a missing
    // file is created empty.
    int open(const std::filesystem::path& path);
    // The 4 little-endian bytes at `position`; bytes past the end read as zero.
    // `into` is set only on success.
    int read(int position, float& into);
    int write(int position, float value);
    void close();
    bool isOpen() const { return fd_ >= 0; }

private:
    enum class Access { ReadWrite, ReadOnly, WriteOnly };

    int fd_ = -1;
    Access access_ = Access::ReadWrite;
};

}  // namespace dravik
