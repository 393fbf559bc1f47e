// A whole high-score step, without its key wait, on arbitrary file bytes and
// an arbitrary run. The file afterwards, the table and the screen are checked
// against the file's layout and the placing rules, both written out here
// apart from the game's own code, so that a fault there shows.
#include <algorithm>
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "console/host.h"
#include "fuzz/check.h"
#include "game/game_state.h"
#include "game/steps.h"
#include "tests/support/file_bytes.h"
#include "tests/support/temp_folder.h"
#include "tests/support/text.h"

namespace {

using dravik::test::Bytes;
using dravik::test::putFloat;
using dravik::test::trimmed;

// Input bytes after the first 8, up to this many, become the file; files longer than fullLength
// exercise the tail that must come through unchanged.
constexpr std::size_t maxFileLength = 200;
// One past the table's last byte: entry 12's game number sits at 1-based positions 96 to 99, so
// any update leaves the file at least 99 bytes long.
constexpr std::size_t fullLength = 99;
// Positions 1 to 3 come before entry 1's score, and no write reaches them.
constexpr std::size_t untouchedHead = 3;

// Four bytes from offset, least significant first; bytes past size count as zero, so a short input
// or file still yields a field. Example: data {1, 2} at offset 0 gives 0x0201.
std::uint32_t bitsAt(const std::uint8_t* data, std::size_t size, std::size_t offset) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (offset + i < size) bits |= std::uint32_t{data[offset + i]} << (8 * i);
    }
    return bits;
}

// 1-based byte positions of entry i's fields.
int scorePosition(int entry) { return 4 + 8 * (entry - 1); }
// Four bytes after the score: entry 1 gives positions 4 and 8, entry 12 gives 92 and 96.
int gameNumberPosition(int entry) { return scorePosition(entry) + 4; }

// Fields at or past the end of the file read as zero bytes.
std::uint32_t fieldBits(const Bytes& file, int position) {
    return bitsAt(file.data(), file.size(), static_cast<std::size_t>(position - 1));
}

using Table = std::array<dravik::HighScoreEntry, dravik::highScoreCount>;

// Decodes the table straight from the bytes, without readHighScores, so the two results can be
// compared.
Table tableOf(const Bytes& file) {
    Table table{};
    for (int entry = 1; entry <= dravik::highScoreCount; ++entry) {
        table[entry - 1].score = std::bit_cast<float>(fieldBits(file, scorePosition(entry)));
        table[entry - 1].gameNumber =
            std::bit_cast<float>(fieldBits(file, gameNumberPosition(entry)));
    }
    return table;
}

// Compares bit patterns: == would fail for a NaN read back unchanged, and would treat 0 and -0 as
// equal.
bool sameBits(float a, float b) {
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// The first entry whose score the run's score reaches, 0 for none.
int expectedPlace(const Table& table, float score) {
    for (int entry = 1; entry <= dravik::highScoreCount; ++entry) {
        // A NaN run never satisfies >=, so it gets 0, and a NaN entry is passed over. Example:
        // scores 50, 40, 30 and a run of 40 give place 2, the tie ranking above the old entry.
        if (score >= table[entry - 1].score) return entry;
    }
    return 0;
}

// The file after the update: entries from the place down moved one slot
// lower, the run in its place.
Bytes expectedFile(Bytes file, const Table& table, int place, float score, float gameNumber) {
    if (place == 0) return file;
    // Walks up from entry 12 to place + 1 and takes each value from the decoded table, so old
    // entry 12 drops out. Example: place 11 puts old entry 11 into slot 12, then the run into slot
    // 11.
    for (int entry = dravik::highScoreCount; entry > place; --entry) {
        putFloat(file, scorePosition(entry), table[entry - 2].score);
        putFloat(file, gameNumberPosition(entry), table[entry - 2].gameNumber);
    }
    putFloat(file, scorePosition(place), score);
    putFloat(file, gameNumberPosition(place), gameNumber);
    return file;
}

constexpr std::array<const char*, dravik::highScoreCount> ordinals = {
    "1st. - score:", "2nd. - score:",  "3rd. - score:",  "4th. - score:",
    "5th. - score:", "6th. - score:",  "7th. - score:",  "8th. - score:",
    "9th. - score:", "10th. - score:", "11th. - score:", "12th. - score:",
};

void checkScreen(const dravik::ScreenView& screen, const Table& table) {
    FUZZ_CHECK(screen.rowText(0) == "hi scores");
    for (int entry = 1; entry <= dravik::highScoreCount; ++entry) {
        const auto& shown = table[entry - 1];
        // Each number carries the blank that printNumberItem adds, so the row has one before
        // games: and one at the end; trimmed is applied before the compare with the row text.
        const std::string row = std::string(ordinals[entry - 1]) +
                                dravik::numberText(shown.score) +
                                " games:" + dravik::numberText(shown.gameNumber) + " ";
        FUZZ_CHECK(screen.rowText(entry) == trimmed(row));
    }
    // The header, 12 entries and the prompt fill rows 0 to 13, and the last endLine leaves the
    // cursor at row 14, column 0.
    FUZZ_CHECK(screen.rowText(13) == "press any key to play again");
    for (int row = 14; row < dravik::screenRows; ++row) FUZZ_CHECK(screen.rowText(row).empty());
    FUZZ_CHECK(screen.cursorRow == 14 && screen.cursorColumn == 0);
}

}  // namespace

// The input: the run's score and game number as float bits, then the file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Created once per process and reused by every input; each input overwrites the file.
    static const dravik::test::TempFolder folder("dravik-fuzz");
    const std::filesystem::path file = folder.path() / "hiscore.dat";

    const float score = std::bit_cast<float>(bitsAt(data, size, 0));
    const float gameNumber = std::bit_cast<float>(bitsAt(data, size, 4));
    // Inputs shorter than 8 bytes give an empty file, and the score and game number read their
    // missing bytes as zero.
    const std::size_t skip = std::min<std::size_t>(size, 8);
    const Bytes before(data + skip, data + std::min(size, skip + maxFileLength));
    dravik::test::writeBytes(file, before);

    // Counts the console's error reports; 0 is required below, so every file access must succeed,
    // even on an empty or short file.
    int boxes = 0;
    dravik::HostConsole console(dravik::ConsoleParts{{},
                                                     [&boxes](const dravik::ErrorReport&) {
                                                         ++boxes;
                                                         return true;
                                                     },
                                                     folder.path()});
    dravik::GameState state;
    state.score = score;
    state.gameNumber = gameNumber;

    // The same calls in the same order as highScoreStep, without its key wait and its reset of
    // score and game number.
    dravik::openHighScores(state, console);
    dravik::readHighScores(state, console);
    const Table first = state.highScoreTable;
    dravik::placeScore(state, console);
    const int place = static_cast<int>(state.place);
    dravik::updateHighScores(state, console);
    const Table afterUpdate = state.highScoreTable;
    dravik::readHighScores(state, console);
    dravik::showHighScores(state, console);
    dravik::closeHighScores(state, console);
    FUZZ_CHECK(boxes == 0);

    const Bytes after = dravik::test::readBytes(file);
    // The file may grow but never shrinks, and a gap opened by writing past its end must read as
    // zero, which the loop checks for the three head bytes.
    FUZZ_CHECK(after.size() >= before.size());
    for (std::size_t i = 0; i < untouchedHead && i < after.size(); ++i) {
        FUZZ_CHECK(after[i] == (i < before.size() ? before[i] : 0));
    }
    for (std::size_t i = fullLength; i < before.size(); ++i) FUZZ_CHECK(after[i] == before[i]);
    if (place == 0) {
        FUZZ_CHECK(after == before);
    } else {
        // Any update writes entry 12, either a moved entry or the run itself, so the file then
        // reaches fullLength.
        FUZZ_CHECK(after.size() >= fullLength);
    }

    const Table read = tableOf(before);
    for (int entry = 1; entry <= dravik::highScoreCount; ++entry) {
        FUZZ_CHECK(sameBits(first[entry - 1].score, read[entry - 1].score));
        FUZZ_CHECK(sameBits(first[entry - 1].gameNumber, read[entry - 1].gameNumber));
        // The update writes the file only.
        FUZZ_CHECK(sameBits(afterUpdate[entry - 1].score, first[entry - 1].score));
        FUZZ_CHECK(sameBits(afterUpdate[entry - 1].gameNumber, first[entry - 1].gameNumber));
    }
    FUZZ_CHECK(place == expectedPlace(read, score));
    FUZZ_CHECK(after == expectedFile(before, read, place, score, gameNumber));

    // After the second read, the table in memory must equal the bytes on disk, and the screen must
    // show that table.
    const Table second = tableOf(after);
    for (int entry = 1; entry <= dravik::highScoreCount; ++entry) {
        FUZZ_CHECK(sameBits(state.highScoreTable[entry - 1].score, second[entry - 1].score));
        FUZZ_CHECK(
            sameBits(state.highScoreTable[entry - 1].gameNumber, second[entry - 1].gameNumber));
    }
    checkScreen(console.screen(), second);
    return 0;
}
