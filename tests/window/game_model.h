// The rules of the game, written afresh for the window tests: what each screen
// must show and what "hiscore.dat" must hold, predicted from the previous
// screen and the answer given. It shares no code with the game.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/file_bytes.h"

namespace dravik::windowtest {

inline constexpr int modelDeckSize = 33;

struct ModelChange {
    char sign;  // '+' or '-'; an amount of 0 keeps its sign
    int amount;
};
using ModelCard = std::array<ModelChange, 3>;
using Lines = std::array<int, 3>;

extern const std::array<ModelCard, modelDeckSize> modelCards;

Lines linesAfter(const Lines& lines, const ModelCard& card);
bool outOfRange(const Lines& lines);
// Whether accepting the card would take a line out of range.
bool breaksALine(const Lines& lines, const ModelCard& card);

// A number as the screens print it, without its closing blank: a blank or a
// minus, then the digits (whole values only).
std::string shownNumber(int value);

enum class LossCause { lineUnder, lineOver, deathSkips, nominalSkips };

struct Loss {
    LossCause cause;
    int score;
    int gameNumber;
    std::vector<std::string> texts;  // under the last screen, in order
};

// One run as the player sees it: the values of the status screen and the
// cards not yet shown in the current game.
class RunModel {
public:
    RunModel();

    int gameNumber() const { return gameNumber_; }
    int score() const { return score_; }
    const Lines& lines() const { return lines_; }
    int deathSkips() const { return deathSkips_; }
    int nominalSkips() const { return nominalSkips_; }
    int shownInGame() const { return shown_; }
    // Cards of this game not shown yet, the current one excluded.
    std::vector<ModelCard> unshown() const;

    // The twelve rows of the status screen for `card`, trailing blanks removed.
    std::vector<std::string> statusRows(const ModelCard& card) const;
    // Takes the card not shown yet whose "new lines" rows (7 to 9) read as
    // given and makes it the current one; nothing if no such card reads so.
    std::optional<ModelCard> takeShownCard(const std::vector<std::string>& cardRows);
    // Takes the card not shown yet whose accept moves the lines from 20 to
    // `shown`, and accepts it: the first card of a run, answered from keys
    // typed ahead before its screen could be read.
    bool acceptUnseenFirstCard(const Lines& shown);
    const ModelCard& currentCard() const { return current_; }

    // The answer as the game stores it. "y" and "n" are applied to the current
    // card; for them the result is the loss that the next draw finds, if any,
    // after which the model stands at the start of the next run.
    std::optional<Loss> answer(const std::string& stored);
    // Set when the last "y" or "n" was the answer to a game's last card that
    // would have lost the run on any other card.
    bool savedByNewGame() const { return savedByNewGame_; }

private:
    void startGame();
    std::optional<Loss> lossFound() const;

    int gameNumber_ = 1;
    int score_ = 0;
    Lines lines_{};
    int deathSkips_ = 0;
    int nominalSkips_ = 0;
    std::array<bool, modelDeckSize> shownCard_{};
    int shown_ = 0;
    ModelCard current_{};
    bool savedByNewGame_ = false;
};

struct ModelEntry {
    float score = 0;
    float gameNumber = 0;
};

// The twelve best runs, as "hiscore.dat" holds them.
class HighScoreModel {
public:
    std::array<ModelEntry, 12> entries{};

    // The table as the game reads it from a file of `bytes`: a field's bytes
    // past the file's end read as zero.
    static HighScoreModel read(const test::Bytes& bytes);

    // Enters a lost run where the rules place it; gives the place, 0 for none.
    int enter(int score, int gameNumber);
    // The fourteen rows of the high-score screen, trailing blanks removed.
    std::vector<std::string> rows() const;
    // The 99 bytes of a file the game created, with these entries.
    test::Bytes fileBytes() const;
};

}  // namespace dravik::windowtest
