/*
 * Plays the real program as the rules model says it should run: each turn picks an answer, types
 * it into the window, gives the same answer to RunModel and waits until the window shows what the
 * model predicts. Every wait goes through waitFor, which leaves the last screen read in screen_;
 * the expect helpers compare that screen row by row, and fail throws with its dump attached.
 * statusRows_ holds the status rows last checked, so that enter can compare the screen after an
 * answer other than y or n with the one before it.
 */
#include "tests/window/model_player.h"

#include <X11/keysym.h>

#include <array>
#include <cstdlib>
#include <stdexcept>

#include "tests/support/deadline.h"
#include "tests/support/text.h"

namespace dravik::windowtest {
namespace {

using test::deadline;
using test::trimmed;

// Status screens read the answer on row 12; the checks for blank rows and loss texts start on the
// row under it.
constexpr int promptRow = 12;
const std::string prompt = "accept(y/n)? ";
const int promptLength = static_cast<int>(prompt.size());

// The prompt row with `typed` after the prompt and the cursor right after it.
bool answerShown(const Screen& s, const std::string& typed) {
    // Text is compared trimmed, so the cursor is what tells "n" from "n ": typed "n " must put it
    // at column 13 + 2 = 15.
    return s.text(promptRow) == trimmed(prompt + typed) &&
           s.cursor == std::pair{promptRow, promptLength + static_cast<int>(typed.size())};
}

// A loss screen is known by this text on any row; find gives -1 as the row when it is absent.
bool lossShown(const Screen& s) { return s.find("press any key to continue").first >= 0; }

// Answers that are neither "y" nor "n" once stored, Enter alone among them.
constexpr std::array<const char*, 8> neitherYNorN = {"Y", "N", "yes", "no", " y", "n ", "yn", ""};

}  // namespace

ModelPlayer::ModelPlayer(WindowProgram& app, std::uint32_t seed, double otherAnswers)
    : app_(app), random_(seed), otherAnswers_(otherAnswers) {}

// Throwing ends the played run from any depth of helper calls; the message carries every row of
// the screen read last.
void ModelPlayer::fail(const std::string& what) const {
    throw std::runtime_error(what + "\nthe window shows:\n" + screen_.dump());
}

void ModelPlayer::waitFor(const std::function<bool(const Screen&)>& wanted,
                          const std::string& what) {
    // On a timeout screen_ still holds the last screen read, so the failure message shows what the
    // window had.
    if (!app_.waitForScreen(wanted, deadline, screen_)) fail("no " + what + " in time");
}

void ModelPlayer::expectRows(int from, const std::vector<std::string>& rows,
                             const std::string& what) const {
    // Every differing row is gathered before failing, so one message lists them all.
    std::string differences;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const int r = from + static_cast<int>(i);
        if (screen_.text(r) != rows[i])
            differences += "row " + std::to_string(r) + ": expected \"" + rows[i] +
                           "\", shown \"" + screen_.text(r) + "\"\n";
    }
    if (!differences.empty()) fail(what + " differs from the rules:\n" + differences);
}

void ModelPlayer::expectBlankFrom(int row, const std::string& what) const {
    // A row counts as blank when its text, trailing blanks removed, is empty.
    for (int r = row; r < screenRows; ++r)
        if (!screen_.text(r).empty())
            fail(what + ": row " + std::to_string(r) + " should be blank");
}

// The screen read last is a status screen waiting for an answer; its card must
// be one of the table not shown yet in this game.
void ModelPlayer::expectStatus() {
    // Rows 7 to 9 hold the card; the model must find it among the cards of this game not shown
    // yet, and then gives the full status rows that must go with it.
    const std::vector<std::string> cardRows = {screen_.text(7), screen_.text(8), screen_.text(9)};
    const auto card = run_.takeShownCard(cardRows);
    if (!card) fail("the card shown is no card of the table that this game has not shown yet");
    // Kept for enter, which needs the rows of the card being answered after expectStatus has moved
    // on.
    statusRows_ = run_.statusRows(*card);
    expectRows(0, statusRows_, "the status screen");
    expectBlankFrom(promptRow + 1, "the status screen");
}

void ModelPlayer::expectRunStart(const std::string& pending) {
    waitFor([&](const Screen& s) { return answerShown(s, pending); },
            "first status screen of a run with \"" + pending + "\" after the prompt");
    // A run starts at game 1 with score 0 and no card shown; anything else means the model and the
    // program have drifted apart.
    if (run_.gameNumber() != 1 || run_.score() != 0 || run_.shownInGame() != 0)
        fail("the model is not at the start of a run");
    expectStatus();
}

void ModelPlayer::expectRunStartAfterAnUnseenAccept() {
    waitFor([](const Screen& s) { return answerShown(s, ""); },
            "status screen after the typed-ahead accept");
    Lines shown{};
    for (int i = 0; i < 3; ++i) {
        const std::string row = screen_.text(2 + i);  // "line i: v / room"
        shown[i] = std::atoi(row.c_str() + 7);
    }
    // The model looks for an undrawn card that, as the first accept, moves each line from 20 to
    // the value read; none means no accept the rules allow.
    if (!run_.acceptUnseenFirstCard(shown))
        fail("no undrawn card moves the lines from 20 to those shown");
    expectStatus();
}

void ModelPlayer::typeUnfinished(const std::string& text) {
    app_.type(text);
    // Waiting for the echo means the keys typed next come after the whole answer on the screen.
    waitFor([&](const Screen& s) { return answerShown(s, text); }, "echo of \"" + text + "\"");
}

std::optional<Loss> ModelPlayer::playTurn(const Policy& policy) {
    std::string typed, stored;
    // With chance otherAnswers_ the turn types one of the eight answers that are neither y nor n,
    // each as likely as the others.
    if (std::bernoulli_distribution(otherAnswers_)(random_)) {
        typed = neitherYNorN[std::uniform_int_distribution<std::size_t>(
            0, neitherYNorN.size() - 1)(random_)];
        stored = typed;
    } else {
        // The policy decides on the card the model says is shown; one turn in ten types it in
        // double quotes, which must store the same answer.
        stored = std::string(1, policy(run_, run_.currentCard()));
        // The editor stores an answer typed in double quotes without them.
        typed = std::bernoulli_distribution(0.1)(random_) ? "\"" + stored + "\"" : stored;
    }
    // Enter alone leaves the screen as it was: the next answer's echo shows
    // when the same card has come back.
    if (!typed.empty()) typeUnfinished(typed);
    return enter(typed, stored);
}

std::optional<Loss> ModelPlayer::finishAnswer(const std::string& typed) {
    return enter(typed, typed);
}

std::optional<Loss> ModelPlayer::enter(const std::string& typed, const std::string& stored) {
    // The rows of the card answered are copied before anything else, since expectStatus replaces
    // statusRows_ with the next card's.
    app_.type("\r");
    const std::vector<std::string> before = statusRows_;
    const std::optional<Loss> loss = run_.answer(stored);
    // Any stored answer other than "y" or "n" must bring back the same screen, its answer line
    // empty and nothing under the prompt row.
    if (stored != "y" && stored != "n") {
        waitFor([](const Screen& s) { return answerShown(s, ""); },
                "the same card again after \"" + typed + "\"");
        expectRows(0, before, "the screen after \"" + typed + "\"");
        expectBlankFrom(promptRow + 1, "the screen after \"" + typed + "\"");
        return std::nullopt;
    }
    savedByNewGame_ += run_.savedByNewGame();
    // Either a status screen or a loss screen may come; which one is right follows from what the
    // model's answer gave.
    waitFor([](const Screen& s) { return answerShown(s, "") || lossShown(s); },
            "next screen after \"" + typed + "\"");
    if (!loss) {
        if (lossShown(screen_)) fail("a loss the rules do not have, after \"" + typed + "\"");
        expectStatus();
        return std::nullopt;
    }
    if (!lossShown(screen_)) fail("no loss after \"" + typed + "\", where the rules have one");
    // On a loss the status rows stay above, the answer line keeps what was typed, and the loss
    // texts follow under it: two texts fill rows 13 and 14 and every row from 15 must be blank.
    expectRows(0, before, "the screen kept above the loss texts");
    expectRows(promptRow, {trimmed(prompt + typed)}, "the answer line");
    expectRows(promptRow + 1, loss->texts, "the loss texts");
    expectBlankFrom(promptRow + 1 + static_cast<int>(loss->texts.size()), "the loss screen");
    return loss;
}

Loss ModelPlayer::playUntilLoss(const Policy& policy) {
    // Only a loss ends the loop; a screen that differs throws out of it.
    for (;;)
        if (auto loss = playTurn(policy)) return *loss;
}

Tap ModelPlayer::neutralKey() {
    // One of the five keys is picked with the player's own generator, so the same seed taps the
    // same keys.
    static constexpr std::array<XKeySym, 5> keys = {XK_Shift_L, XK_Control_R, XK_Alt_L, XK_Left,
                                                    XK_F5};
    return {keys[std::uniform_int_distribution<std::size_t>(0, keys.size() - 1)(random_)]};
}

void ModelPlayer::expectHighScores(const HighScoreModel& table) {
    const std::vector<std::string> rows = table.rows();
    // The wait ends only when the table's last row shows on row 13, so the whole table is compared
    // once it is drawn.
    waitFor([&](const Screen& s) { return s.text(13) == rows.back(); }, "high-score screen");
    expectRows(0, rows, "the high-score screen");
    expectBlankFrom(14, "the high-score screen");
}

}  // namespace dravik::windowtest
