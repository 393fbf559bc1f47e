// A player for the real program in its window: it reads every screen, checks
// it row by row against the rules model and answers. A screen that differs
// from the model ends the test with both in the message.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "tests/support/window/window_harness.h"
#include "tests/window/game_model.h"

namespace dravik::windowtest {

// What the player decides for the card shown: 'y' or 'n'.
using Policy = std::function<char(const RunModel&, const ModelCard&)>;
inline char acceptAll(const RunModel&, const ModelCard&) { return 'y'; }
// From lines at 20 no card breaks a line: the tenth answer loses the run.
inline char refuseAll(const RunModel&, const ModelCard&) { return 'n'; }

class ModelPlayer {
public:
    // `otherAnswers` is the share of turns that first give an answer other
    // than "y" and "n", which must show the same card again.
    ModelPlayer(WindowProgram& app, std::uint32_t seed, double otherAnswers = 0.15);

    const RunModel& run() const { return run_; }
    const Screen& screen() const { return screen_; }
    // Answers to a game's last card that would have lost on any other card.
    int savedByNewGame() const { return savedByNewGame_; }

    // Waits for the first status screen of a run, with `pending` typed ahead
    // after its prompt, and checks it.
    void expectRunStart(const std::string& pending = "");
    // The first answer of the run was an accept typed ahead: the screen shows
    // the second card, the lines moved by a first card never seen.
    void expectRunStartAfterAnUnseenAccept();
    // Gives one answer to the card shown; the loss it ends the run with, if any,
    // its texts checked under the last screen.
    std::optional<Loss> playTurn(const Policy& policy);
    // Ends the answer already typed (or typed ahead) with Enter.
    std::optional<Loss> finishAnswer(const std::string& typed);
    Loss playUntilLoss(const Policy& policy);
    // Types part of an answer and waits for its echo.
    void typeUnfinished(const std::string& text);

    // A key that ends a key wait and types nothing: a modifier, an arrow or a
    // function key.
    Tap neutralKey();
    void expectHighScores(const HighScoreModel& table);

private:
    std::optional<Loss> enter(const std::string& typed, const std::string& stored);
    void waitFor(const std::function<bool(const Screen&)>& wanted, const std::string& what);
    void expectStatus();
    void expectRows(int from, const std::vector<std::string>& rows, const std::string& what) const;
    void expectBlankFrom(int row, const std::string& what) const;
    [[noreturn]] void fail(const std::string& what) const;

    WindowProgram& app_;
    std::mt19937 random_;
    double otherAnswers_;
    RunModel run_;
    Screen screen_;
    std::vector<std::string> statusRows_;  // of the card shown
    int savedByNewGame_ = 0;
};

}  // namespace dravik::windowtest
