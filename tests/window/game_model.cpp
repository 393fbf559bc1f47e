/*
 * Predicts the game's screens and its "hiscore.dat" from a deck of 33 cards and the answers given.
 * A RunModel keeps the lines, skips, score, game number and which cards of the current game were
 * shown. takeShownCard or acceptUnseenFirstCard must make a card current before answer applies "y"
 * or "n" to it. HighScoreModel places a lost run in a twelve-entry table and turns that table into
 * file bytes, or reads it back from them as little-endian floats.
 */
#include "tests/window/game_model.h"

#include <bit>
#include <cstdint>
#include <cstdlib>

namespace dravik::windowtest {

// Each card holds one change per line. Two entries, {+7, +1, +3}, are equal, so either may match
// the same screen.
const std::array<ModelCard, modelDeckSize> modelCards = {{
    {{{'-', 6}, {'+', 4}, {'-', 7}}},  {{{'+', 5}, {'+', 3}, {'-', 5}}},
    {{{'-', 5}, {'-', 3}, {'+', 5}}},  {{{'+', 2}, {'-', 3}, {'+', 3}}},
    {{{'-', 4}, {'+', 5}, {'+', 8}}},  {{{'-', 2}, {'+', 1}, {'-', 2}}},
    {{{'+', 7}, {'+', 1}, {'+', 3}}},  {{{'-', 9}, {'+', 2}, {'+', 1}}},
    {{{'-', 3}, {'+', 4}, {'+', 5}}},  {{{'-', 2}, {'-', 6}, {'-', 5}}},
    {{{'+', 3}, {'+', 1}, {'-', 3}}},  {{{'+', 5}, {'+', 2}, {'+', 5}}},
    {{{'+', 7}, {'-', 3}, {'+', 1}}},  {{{'+', 7}, {'+', 1}, {'+', 3}}},
    {{{'+', 2}, {'+', 1}, {'+', 0}}},  {{{'+', 5}, {'+', 0}, {'-', 5}}},
    {{{'+', 3}, {'-', 9}, {'-', 9}}},  {{{'+', 6}, {'-', 4}, {'+', 4}}},
    {{{'+', 6}, {'-', 4}, {'-', 4}}},  {{{'-', 3}, {'-', 8}, {'-', 6}}},
    {{{'+', 7}, {'+', 0}, {'+', 0}}},  {{{'+', 0}, {'+', 0}, {'+', 7}}},
    {{{'+', 9}, {'+', 1}, {'+', 1}}},  {{{'+', 1}, {'+', 1}, {'+', 9}}},
    {{{'-', 3}, {'-', 0}, {'-', 3}}},  {{{'+', 1}, {'+', 1}, {'+', 4}}},
    {{{'+', 1}, {'+', 1}, {'-', 4}}},  {{{'+', 10}, {'-', 0}, {'-', 1}}},
    {{{'-', 2}, {'-', 4}, {'-', 15}}}, {{{'+', 2}, {'+', 4}, {'-', 15}}},
    {{{'+', 15}, {'-', 0}, {'-', 0}}}, {{{'-', 0}, {'+', 15}, {'-', 0}}},
    {{{'-', 0}, {'-', 0}, {'+', 15}}},
}};

namespace {

int signedAmount(const ModelChange& change) {
    return change.sign == '+' ? change.amount : -change.amount;
}

std::string lineLabel(int line) { return "line " + std::to_string(line + 1) + ":"; }

std::vector<std::string> cardRows(const ModelCard& card) {
    std::vector<std::string> rows;
    for (int i = 0; i < 3; ++i)
        rows.push_back(lineLabel(i) + card[i].sign + shownNumber(card[i].amount));
    return rows;
}

}  // namespace

Lines linesAfter(const Lines& lines, const ModelCard& card) {
    Lines after = lines;
    for (int i = 0; i < 3; ++i) after[i] += signedAmount(card[i]);
    return after;
}

bool outOfRange(const Lines& lines) {
    // Both ends are in range: 0 and 40 are kept, while -1 and 41 lose.
    for (int line : lines)
        if (line < 0 || line > 40) return true;
    return false;
}

bool breaksALine(const Lines& lines, const ModelCard& card) {
    return outOfRange(linesAfter(lines, card));
}

std::string shownNumber(int value) {
    // For example, 12 gives " 12" and -5 gives "-5".
    std::string text(1, value < 0 ? '-' : ' ');
    text += std::to_string(std::abs(value));
    return text;
}

RunModel::RunModel() { startGame(); }

void RunModel::startGame() {
    // Each new game starts the lines at 20, the skips at 3 and 9, and forgets the shown cards.
    // Score and game number carry over.
    lines_ = {20, 20, 20};
    deathSkips_ = 3;
    nominalSkips_ = 9;
    shownCard_ = {};
    shown_ = 0;
}

std::vector<ModelCard> RunModel::unshown() const {
    std::vector<ModelCard> cards;
    for (int k = 0; k < modelDeckSize; ++k)
        if (!shownCard_[k]) cards.push_back(modelCards[k]);
    return cards;
}

std::vector<std::string> RunModel::statusRows(const ModelCard& card) const {
    std::vector<std::string> rows = {
        "dravik 2 game:" + shownNumber(gameNumber_) + " __score:" + shownNumber(score_),
        "current lines"};
    for (int i = 0; i < 3; ++i)
        rows.push_back(lineLabel(i) + shownNumber(lines_[i]) + " /" + shownNumber(40 - lines_[i]));
    rows.push_back("______________________");
    rows.push_back("new lines");
    for (const std::string& row : cardRows(card)) rows.push_back(row);
    rows.push_back("death skips left:" + shownNumber(deathSkips_));
    rows.push_back("nominal skips left:" + shownNumber(nominalSkips_));
    return rows;
}

std::optional<ModelCard> RunModel::takeShownCard(const std::vector<std::string>& shownRows) {
    for (int k = 0; k < modelDeckSize; ++k) {
        // If two unshown cards read the same, the first one in the deck is taken, and the other
        // stays for a later draw.
        if (shownCard_[k] || cardRows(modelCards[k]) != shownRows) continue;
        shownCard_[k] = true;
        ++shown_;
        current_ = modelCards[k];
        return current_;
    }
    return std::nullopt;
}

bool RunModel::acceptUnseenFirstCard(const Lines& shown) {
    for (int k = 0; k < modelDeckSize; ++k) {
        // Cards are matched by their effect: {-6, +4, -7} moves 20, 20, 20 to 14, 24, 13.
        if (shownCard_[k] || linesAfter(lines_, modelCards[k]) != shown) continue;
        shownCard_[k] = true;
        ++shown_;
        current_ = modelCards[k];
        answer("y");
        return true;
    }
    return false;
}

std::optional<Loss> RunModel::lossFound() const {
    std::vector<std::string> texts;
    for (int i = 0; i < 3; ++i)
        if (lines_[i] < 0) texts.push_back("line " + std::to_string(i + 1) + " went under");
    for (int i = 0; i < 3; ++i)
        if (lines_[i] > 40) texts.push_back("line " + std::to_string(i + 1) + " went over");
    std::optional<LossCause> cause;
    if (!texts.empty()) {
        cause = texts.front().ends_with("under") ? LossCause::lineUnder : LossCause::lineOver;
    } else if (deathSkips_ == -1) {
        cause = LossCause::deathSkips;
        texts.push_back("your out of death skips");
    } else if (nominalSkips_ == -1) {
        cause = LossCause::nominalSkips;
        texts.push_back("your out of nomimal skips");
    }
    if (!cause) return std::nullopt;
    texts.push_back("you lose");
    texts.push_back("press any key to continue");
    return Loss{*cause, score_, gameNumber_, texts};
}

std::optional<Loss> RunModel::answer(const std::string& stored) {
    if (stored == "y") {
        lines_ = linesAfter(lines_, current_);
        score_ += 3;
    } else if (stored == "n") {
        // Refusing a card that would break a line costs a death skip and earns no point. Refusing
        // any other card earns 1 point and costs a nominal skip.
        if (breaksALine(lines_, current_)) {
            --deathSkips_;
        } else {
            score_ += 1;
            --nominalSkips_;
        }
    } else {
        return std::nullopt;
    }
    const std::optional<Loss> loss = lossFound();
    // When all 33 cards have been shown, a new game begins and keeps score and number, even if
    // this answer would have lost. The loss is then dropped.
    savedByNewGame_ = shown_ == modelDeckSize && loss.has_value();
    if (shown_ == modelDeckSize) {
        ++gameNumber_;
        startGame();
        return std::nullopt;
    }
    if (loss) {
        // The Loss returned still holds the score and game number from before this reset.
        gameNumber_ = 1;
        score_ = 0;
        startGame();
    }
    return loss;
}

int HighScoreModel::enter(int score, int gameNumber) {
    int place = 0;
    // Scanning down from 12, place ends at the smallest slot the score meets or beats, so a tie
    // goes above the equal entry. For example, 10 points against ..., 21, 9, 4 gets place 11.
    for (int i = 12; i >= 1; --i)
        if (static_cast<float>(score) >= entries[i - 1].score) place = i;
    if (place == 0) return 0;
    // The entries from place downward move down one slot, and the twelfth entry falls off.
    for (int i = 12; i > place; --i) entries[i - 1] = entries[i - 2];
    entries[place - 1] = {static_cast<float>(score), static_cast<float>(gameNumber)};
    return place;
}

std::vector<std::string> HighScoreModel::rows() const {
    static const char* const ordinals[12] = {"1st", "2nd", "3rd", "4th",  "5th",  "6th",
                                             "7th", "8th", "9th", "10th", "11th", "12th"};
    std::vector<std::string> rows = {"hi scores"};
    for (int i = 0; i < 12; ++i)
        rows.push_back(std::string(ordinals[i]) +
                       ". - score:" + shownNumber(static_cast<int>(entries[i].score)) +
                       " games:" + shownNumber(static_cast<int>(entries[i].gameNumber)));
    rows.push_back("press any key to play again");
    return rows;
}

HighScoreModel HighScoreModel::read(const test::Bytes& bytes) {
    auto field = [&](std::size_t offset) {
        std::uint32_t bits = 0;
        // The loop stops at the end of the data, leaving zero bits. In a 79-byte file, slot 10's
        // game number, at offset 79, reads as 0.
        for (std::size_t b = 0; b < 4 && offset + b < bytes.size(); ++b)
            bits |= std::uint32_t{bytes[offset + b]} << (8 * b);
        return std::bit_cast<float>(bits);
    };
    HighScoreModel table;
    for (std::size_t i = 0; i < 12; ++i) table.entries[i] = {field(3 + 8 * i), field(7 + 8 * i)};
    return table;
}

test::Bytes HighScoreModel::fileBytes() const {
    // Bytes not written by putFloat stay zero.
    test::Bytes bytes(99, 0);
    for (int i = 0; i < 12; ++i) {
        test::putFloat(bytes, 4 + 8 * i, entries[i].score);
        test::putFloat(bytes, 8 + 8 * i, entries[i].gameNumber);
    }
    return bytes;
}

}  // namespace dravik::windowtest
