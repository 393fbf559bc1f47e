// File 1 through the console, each case on a fresh temporary folder.
#include <fcntl.h>
#include <grp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <bit>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <iterator>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

#include "console/host.h"
#include "tests/support/child_process.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"

namespace dravik {
namespace {

namespace fs = std::filesystem;
using test::bitsOf;
using test::Bytes;
using test::hexBytes;
using test::putFloat;
using test::readBytes;
using test::writeBytes;

// One error box as the tests record it: the number, line and message taken from each ErrorReport.
// The defaulted == lets whole vectors of reports be compared, and << prints a report when such a
// comparison fails.
struct Report {
    int number;
    int line;
    std::string message;
    friend bool operator==(const Report&, const Report&) = default;
    friend std::ostream& operator<<(std::ostream& out, const Report& r) {
        return out << r.number << " line " << r.line << " \"" << r.message << '"';
    }
};

class FileOne : public ::testing::Test {
protected:
    // A test may have taken the folder's write permission, which its removal needs.
    ~FileOne() override {
        // The error_code overload of fs::permissions reports a failure through `ignored` instead
        // of throwing, so this destructor never throws even if the folder is already gone.
        std::error_code ignored;
        fs::permissions(folder, fs::perms::owner_all, fs::perm_options::add, ignored);
    }

    // Each failure lands in `reports`, and the box gives back `answerYes`; a false answer makes
    // the failing call throw ConsoleStopped, as NoInTheErrorBoxStopsTheConsole shows.
    ConsoleParts parts(fs::path programFolder) {
        return {.errorBox =
                    [this](const ErrorReport& r) {
                        reports.push_back({r.number, r.line, r.message});
                        return answerYes;
                    },
                .programFolder = std::move(programFolder)};
    }

    // Members start in declaration order: `folder` needs `temporary`, and `console` comes last
    // because its error box writes to `reports` and reads `answerYes`.
    const test::TempFolder temporary{"dravik-console"};
    const fs::path folder = temporary.path();
    const fs::path file = folder / "hiscore.dat";
    std::vector<Report> reports;
    bool answerYes = true;
    // With the temporary folder as the program folder, openFile("hiscore.dat") works on `file`.
    HostConsole console{parts(folder)};
};

// Opening creates a missing file. Reading at position 4, or at 96 far past the end, gives 0 and
// leaves the file at length 0.
TEST_F(FileOne, MissingFileIsCreatedEmptyAndReadsAsZero) {
    console.openFile("hiscore.dat", 10);
    ASSERT_TRUE(fs::is_regular_file(file));
    float value = 7.0f;
    console.readAt(4, value, 11);
    console.readAt(96, value, 12);
    EXPECT_EQ(bitsOf(value), 0u);
    EXPECT_EQ(fs::file_size(file), 0u) << "reading past the end changes nothing";
    EXPECT_TRUE(reports.empty());
}

// Position p reads the four bytes from offset p-1. Bytes 45 23 C1 7F at offsets 3..6 come back as
// 0x7FC12345, so a NaN keeps its payload.
TEST_F(FileOne, ReadsTheStoredBytesLittleEndianAndBitForBit) {
    Bytes bytes(99, 0);
    const Bytes nan = {0x45, 0x23, 0xC1, 0x7F};   // a NaN with a payload
    const Bytes half = {0x00, 0x00, 0xC0, 0xBF};  // -1.5
    std::copy(nan.begin(), nan.end(), bytes.begin() + 3);
    std::copy(half.begin(), half.end(), bytes.begin() + 7);
    writeBytes(file, bytes);
    console.openFile("hiscore.dat", 10);
    float value = 0;
    console.readAt(4, value, 11);
    EXPECT_EQ(bitsOf(value), 0x7FC12345u);
    console.readAt(8, value, 12);
    EXPECT_EQ(value, -1.5f);
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_TRUE(reports.empty());
}

TEST_F(FileOne, FieldCutByTheEndKeepsItsBytesWithZerosForTheRest) {
    Bytes bytes(98, 0);
    // The file is 98 bytes long, so position 96 covers offsets 95..97 and offset 98 is missing.
    bytes[97] = 0x80;  // game number 1 (00 00 80 3F) at offset 95, its last byte cut off
    writeBytes(file, bytes);
    console.openFile("hiscore.dat", 10);
    float value = 0;
    console.readAt(96, value, 11);
    // The bytes 00 00 80 plus a zero for the missing byte read little-endian as 0x00800000.
    EXPECT_EQ(bitsOf(value), 0x00800000u);
    value = 7.0f;
    // Position 200 lies wholly past the end, so the read gives 0 and replaces the 7.
    console.readAt(200, value, 12);
    EXPECT_EQ(bitsOf(value), 0u);
    EXPECT_EQ(readBytes(file), bytes);
    EXPECT_TRUE(reports.empty());
}

// Writing at 8 to an empty file fills offsets 0..6 with zeros and puts 2.0f (00 00 00 40) at
// offsets 7..10, which makes the file 11 bytes long.
TEST_F(FileOne, WriteExtendsWithZerosAndReadsBackAtOnce) {
    console.openFile("hiscore.dat", 10);
    console.writeAt(8, 2.0f, 11);
    EXPECT_EQ(readBytes(file), (Bytes{0, 0, 0, 0, 0, 0, 0, 0x00, 0x00, 0x00, 0x40}));
    const float nan = std::bit_cast<float>(0x7FC12345u);
    console.writeAt(4, nan, 12);
    float value = 0;
    console.readAt(4, value, 13);
    EXPECT_EQ(bitsOf(value), 0x7FC12345u);
    console.readAt(8, value, 14);
    EXPECT_EQ(value, 2.0f);
    EXPECT_TRUE(reports.empty());
}

// Only offsets 3..6 should change, and the length should stay 120 bytes.
TEST_F(FileOne, WriteInsideALongFileKeepsItsLengthAndOtherBytes) {
    Bytes bytes(120, 0xAB);
    writeBytes(file, bytes);
    console.openFile("hiscore.dat", 10);
    console.writeAt(4, 45.0f, 11);
    const Bytes fortyFive = {0x00, 0x00, 0x34, 0x42};
    std::copy(fortyFive.begin(), fortyFive.end(), bytes.begin() + 3);
    EXPECT_EQ(readBytes(file), bytes);
}

// A directory cannot be opened as the file, so opening gives 53. Every access after that gives 52,
// a failed read leaves the value as it was, and nothing gets created inside the directory.
TEST_F(FileOne, DirectoryInThePlaceOfTheFileFailsToOpenThenEveryAccessGives52) {
    fs::create_directory(file);
    console.openFile("hiscore.dat", 10);
    float value = 7.0f;
    console.readAt(4, value, 11);
    console.writeAt(4, 1.0f, 12);
    console.closeFile();
    EXPECT_EQ(value, 7.0f) << "a failed read leaves its value";
    EXPECT_EQ(reports, (std::vector<Report>{{53, 10, "File not found"},
                                            {52, 11, "Bad file name or number"},
                                            {52, 12, "Bad file name or number"}}));
    EXPECT_TRUE(fs::is_empty(file));
}

// The missing folder gives 76, and opening does not create the folder.
TEST_F(FileOne, MissingFolderIsPathNotFound) {
    HostConsole inMissingFolder{parts(folder / "gone")};
    inMissingFolder.openFile("hiscore.dat", 10);
    EXPECT_EQ(reports, (std::vector<Report>{{76, 10, "Path not found"}}));
    EXPECT_FALSE(fs::exists(folder / "gone"));
}

// The second open reports 55 and leaves the first handle open, so the write and read that follow
// still work.
TEST_F(FileOne, SecondOpenIsFileAlreadyOpenAndTheFirstStaysUsable) {
    console.openFile("hiscore.dat", 10);
    console.openFile("hiscore.dat", 11);
    console.writeAt(4, 3.0f, 12);
    float value = 0;
    console.readAt(4, value, 13);
    EXPECT_EQ(value, 3.0f);
    EXPECT_EQ(reports, (std::vector<Report>{{55, 11, "File already open"}}));
}

// Positions below 1 give 54 before any byte is touched, so the value stays 7 and the file stays
// empty.
TEST_F(FileOne, PositionBelowOneIsBadFileMode) {
    console.openFile("hiscore.dat", 10);
    float value = 7.0f;
    console.readAt(0, value, 11);
    console.writeAt(-3, 1.0f, 12);
    EXPECT_EQ(value, 7.0f);
    EXPECT_EQ(reports,
              (std::vector<Report>{{54, 11, "Bad file mode"}, {54, 12, "Bad file mode"}}));
    EXPECT_EQ(fs::file_size(file), 0u);
}

// A FIFO opens without error, but setting a position on it fails, so each access gives 54.
TEST_F(FileOne, FifoOpensButItsPositionCannotBeSet) {
    ASSERT_EQ(mkfifo(file.c_str(), 0666), 0);
    console.openFile("hiscore.dat", 10);
    float value = 7.0f;
    console.readAt(4, value, 11);
    console.writeAt(4, 1.0f, 12);
    EXPECT_EQ(reports,
              (std::vector<Report>{{54, 11, "Bad file mode"}, {54, 12, "Bad file mode"}}));
}

TEST_F(FileOne, SocketInThePlaceOfTheFileIsDeviceUnavailable) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must also hold the terminating NUL, so a path as long as the field cannot be bound.
    if (file.native().size() >= sizeof address.sun_path)
        GTEST_SKIP() << "temporary folder path too long";
    std::strcpy(address.sun_path, file.c_str());
    const int server = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(server, 0);
    // Binding creates a socket file at the path where hiscore.dat would go.
    ASSERT_EQ(bind(server, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    console.openFile("hiscore.dat", 10);
    close(server);
    EXPECT_EQ(reports, (std::vector<Report>{{68, 10, "Device unavailable"}}));
}

// Every write to /dev/full fails, and the console reports that failure as 75.
TEST_F(FileOne, FullDeviceWriteIsPathFileAccessError) {
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    HostConsole onDevices{parts("/dev")};
    onDevices.openFile("full", 10);
    onDevices.writeAt(1, 1.0f, 11);
    EXPECT_EQ(reports, (std::vector<Report>{{75, 11, "Path/File access error"}}));
}

// The kernel cuts a write short at a file-size limit, and refuses one that
// starts at it. Each case runs in a child that sets the limit and, as the
// program does, ignores SIGXFSZ; then a write inside the limit must still work.
TEST_F(FileOne, WriteCutByAFileSizeLimitLeavesTheFieldAndTheLengthAsTheyWere) {
    // A limit of 80 allows offsets 0..79. Position 80 writes offsets 79..82, so its first byte
    // still fits. Position 81 starts at offset 80, exactly at the limit. Position 77 ends at
    // offset 79, the last byte allowed.
    constexpr rlim_t limit = 80;
    const struct {
        const char* what;
        std::size_t length;  // of the file before
        int position;        // of the write near the limit
        bool fits;           // whether that write ends within the limit
    } cases[] = {
        {"its first byte grows the file", 79, 80, false},
        {"two old bytes, one new", 79, 78, false},
        {"three old bytes of a file past the limit", 120, 78, false},
        {"starting at the limit", 79, 81, false},
        {"ending at the limit", 79, 77, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Bytes bytes(c.length);
        // The values 1, 2, 3 and so on make every byte differ, so a moved or changed byte shows up
        // in the comparison.
        std::iota(bytes.begin(), bytes.end(), std::uint8_t{1});
        writeBytes(file, bytes);
        const auto boxes = test::fromChild([&]() -> std::optional<std::string> {
            const rlimit fileSize{limit, limit};
            // If SIGXFSZ were not ignored, a write over the limit would kill the child. The soft
            // and hard limits are both 80, and if either call fails the test is skipped.
            if (signal(SIGXFSZ, SIG_IGN) == SIG_ERR || setrlimit(RLIMIT_FSIZE, &fileSize) != 0) {
                return std::nullopt;
            }
            std::string record;
            HostConsole child{ConsoleParts{.errorBox =
                                               [&](const ErrorReport& r) {
                                                   record += std::to_string(r.number) + " line " +
                                                             std::to_string(r.line) + ';';
                                                   return true;
                                               },
                                           .programFolder = folder}};
            child.openFile("hiscore.dat", 10);
            child.writeAt(c.position, 1.0f, 11);
            // This write at 4 lies inside the limit and must still succeed after the refused or
            // cut write.
            child.writeAt(4, 45.0f, 12);
            return record;
        });
        if (!boxes) GTEST_SKIP() << "cannot set a file-size limit";
        // A write that does not fit reports 75 once. The expected bytes stay as they were before,
        // so neither the field nor the length may change.
        EXPECT_EQ(*boxes, c.fits ? "" : "75 line 11;");
        if (c.fits) putFloat(bytes, c.position, 1.0f);
        putFloat(bytes, 4, 45.0f);
        EXPECT_EQ(hexBytes(readBytes(file)), hexBytes(bytes));
    }
}

// Closing when no file is open does nothing, and so does a second close. After that, an access
// gives 52.
TEST_F(FileOne, CloseWithoutAnOpenFileDoesNothingAndAccessThenGives52) {
    console.closeFile();
    console.openFile("hiscore.dat", 10);
    console.closeFile();
    console.closeFile();
    float value = 7.0f;
    console.readAt(4, value, 11);
    EXPECT_EQ(reports, (std::vector<Report>{{52, 11, "Bad file name or number"}}));
}

// The box answers no, so openFile throws ConsoleStopped after one box, and stopping() stays true.
TEST_F(FileOne, NoInTheErrorBoxStopsTheConsole) {
    answerYes = false;
    HostConsole inMissingFolder{parts(folder / "gone")};
    EXPECT_THROW(inMissingFolder.openFile("hiscore.dat", 10), ConsoleStopped);
    EXPECT_TRUE(inMissingFolder.stopping());
    EXPECT_EQ(reports.size(), 1u);
}

TEST_F(FileOne, WithoutAnErrorBoxAFailureStopsTheConsole) {
    // With no error box given, any failure stops the console.
    HostConsole withoutBox{ConsoleParts{.programFolder = folder / "gone"}};
    EXPECT_THROW(withoutBox.openFile("hiscore.dat", 10), ConsoleStopped);
    EXPECT_TRUE(withoutBox.stopping());
}

std::size_t openDescriptors() {
    // Listing /proc/self/fd opens a descriptor of its own, but it does so in both counts, so only
    // the difference between them matters.
    return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), {}));
}

TEST_F(FileOne, DestroyingTheConsoleClosesTheFile) {
    const auto before = openDescriptors();
    {
        HostConsole other{parts(folder)};
        other.openFile("hiscore.dat", 10);
        // While the file is open there is exactly one more descriptor, and destroying the console
        // must close it.
        ASSERT_EQ(openDescriptors(), before + 1);
    }
    EXPECT_EQ(openDescriptors(), before);
}

// Permission bits don't bind root, so these cases run in a child process that
// drops to the unprivileged user 65534 first when the tests run as root.
class FileOnePermissions : public FileOne {
protected:
    // Opens the file, reads position 4 (starting from 7) and writes 9 there, in
    // the child; gives "open errors/read errors value/write errors".
    std::optional<std::string> openReadWriteUnprivileged() {
        // The record holds the open errors, a '/', the read errors followed by numberText of the
        // value, another '/', and then the write errors.
        return unprivileged([this] {
            std::string record;
            HostConsole child{ConsoleParts{.errorBox =
                                               [&](const ErrorReport& r) {
                                                   // Only the error number goes into the record, which
                                                   // keeps the expected strings short.
                                                   record += std::to_string(r.number);
                                                   return true;
                                               },
                                           .programFolder = folder}};
            child.openFile("hiscore.dat", 10);
            record += '/';
            float value = 7.0f;
            child.readAt(4, value, 11);
            record += numberText(value) + '/';
            child.writeAt(4, 9.0f, 12);
            return record;
        });
    }

private:
    // The drop happens only when running as root. Supplementary groups are cleared first and the
    // group ids are set before the user id, because once the user id is dropped the process can no
    // longer change its groups. Any failure gives nullopt, and the caller skips the test.
    static std::optional<std::string> unprivileged(const std::function<std::string()>& body) {
        return test::fromChild([&]() -> std::optional<std::string> {
            constexpr uid_t nobody = 65534;
            if (geteuid() == 0 &&
                (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0 ||
                 setresuid(nobody, nobody, nobody) != 0)) {
                return std::nullopt;
            }
            return body();
        });
    }
};

TEST_F(FileOnePermissions, ReadOnlyFileReadsButEveryWriteFailsWith75) {
    // Mode 0755 lets user 65534 search the folder and reach the file.
    fs::permissions(folder, fs::perms(0755));
    const Bytes bytes = {0, 0, 0, 0x00, 0x00, 0xC0, 0x3F, 0};  // 1.5 at position 4
    writeBytes(file, bytes);
    fs::permissions(file, fs::perms(0444));
    const auto record = openReadWriteUnprivileged();
    if (!record) GTEST_SKIP() << "cannot drop privileges to user 65534";
    // The open succeeds, the read gives 1.5, and the write fails with 75, so the bytes stay the
    // same.
    EXPECT_EQ(*record, "/ 1.5/75");
    EXPECT_EQ(readBytes(file), bytes);
}

TEST_F(FileOnePermissions, WriteOnlyFileWritesButEveryReadFailsWith75) {
    fs::permissions(folder, fs::perms(0755));
    writeBytes(file, Bytes(8, 0));
    fs::permissions(file, fs::perms(0222));
    const auto record = openReadWriteUnprivileged();
    if (!record) GTEST_SKIP() << "cannot drop privileges to user 65534";
    // The read fails with 75 and keeps the 7, while the write stores 9.0 at offsets 3..6.
    EXPECT_EQ(*record, "/75 7/");
    EXPECT_EQ(readBytes(file), (Bytes{0, 0, 0, 0x00, 0x00, 0x10, 0x41, 0}));  // 9.0
}

TEST_F(FileOnePermissions, FileThatCannotBeOpenedIsPermissionDeniedThen52) {
    fs::permissions(folder, fs::perms(0755));
    writeBytes(file, Bytes(8, 0));
    fs::permissions(file, fs::perms::none);
    const auto record = openReadWriteUnprivileged();
    if (!record) GTEST_SKIP() << "cannot drop privileges to user 65534";
    // The open fails with 70, so the read keeps the 7 and both accesses give 52.
    EXPECT_EQ(*record, "70/52 7/52");
    EXPECT_EQ(readBytes(file), Bytes(8, 0));
}

// The read-only attempt finds no file, but the last attempt's reason counts.
TEST_F(FileOnePermissions, FolderThatRefusesTheNewFileIsPermissionDenied) {
    // A read-only folder refuses to create the file, which gives 70. The fixture's destructor
    // later gives the write permission back so the folder can be removed.
    fs::permissions(folder, fs::perms(0555));
    const auto record = openReadWriteUnprivileged();
    if (!record) GTEST_SKIP() << "cannot drop privileges to user 65534";
    EXPECT_EQ(*record, "70/52 7/52");
    EXPECT_FALSE(fs::exists(file));
}

}  // namespace
}  // namespace dravik
