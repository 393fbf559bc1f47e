// Whole runs of the real program in its window, played by the model player:
// every status screen, loss, high-score screen and "hiscore.dat" checked
// against the rules, and keys typed ahead at the two key waits.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <set>
#include <string>

#include "tests/support/file_bytes.h"
#include "tests/window/game_model.h"
#include "tests/window/model_player.h"
#include "tests/window/window_test_fixture.h"

namespace dravik::windowtest {
namespace {

// Policies that steer a run to the end they are named after. The card order
// depends on the time of day, so each looks at the card shown and at the cards
// still to come in this game.

char refuseBreakingCards(const RunModel& run, const ModelCard& card) {
    return breaksALine(run.lines(), card) ? 'n' : 'y';
}

char towardsOver(const RunModel& run, const ModelCard& card) {
    const Lines after = linesAfter(run.lines(), card);
    const bool under = std::ranges::any_of(after, [](int line) { return line < 0; });
    return under && run.deathSkips() > 0 ? 'n' : 'y';
}

// Lowers the lowest line, keeping the highest one clear of 40.
char towardsUnder(const RunModel& run, const ModelCard& card) {
    const Lines after = linesAfter(run.lines(), card);
    if (std::ranges::any_of(after, [](int line) { return line < 0; })) return 'y';
    if (outOfRange(after)) return run.deathSkips() > 0 ? 'n' : 'y';
    auto worth = [](const Lines& lines) {
        return std::ranges::min(lines) + 0.5 * std::max(0, std::ranges::max(lines) - 25);
    };
    return run.nominalSkips() > 0 && worth(after) > worth(run.lines()) ? 'n' : 'y';
}

// Stays in range for a whole game, spending every nominal skip by its last
// card, whose answer is then one that would lose on any other card.
char throughTheDeck(const RunModel& run, const ModelCard& card) {
    const Lines& lines = run.lines();
    if (run.shownInGame() == modelDeckSize) return breaksALine(lines, card) ? 'y' : 'n';
    if (breaksALine(lines, card)) return 'n';
    const int nominal = run.nominalSkips();
    if (nominal > 0 && nominal >= modelDeckSize - run.shownInGame()) return 'n';
    // Keeps each line near 20 once a part of the drift of the cards to come is counted in.
    std::array<int, 3> drift{};
    for (const ModelCard& next : run.unshown())
        for (int i = 0; i < 3; ++i) drift[i] += (next[i].sign == '+' ? 1 : -1) * next[i].amount;
    auto strain = [&](const Lines& at) {
        double sum = 0;
        for (int i = 0; i < 3; ++i) {
            const double off = at[i] + 0.2 * drift[i] - 20;
            sum += off * off;
        }
        return sum;
    };
    return nominal > 0 && strain(linesAfter(lines, card)) > strain(lines) + 100 ? 'n' : 'y';
}

std::string causeName(LossCause cause) {
    switch (cause) {
        case LossCause::lineUnder: return "a line under";
        case LossCause::lineOver: return "a line over";
        case LossCause::deathSkips: return "death skips";
        case LossCause::nominalSkips: return "nominal skips";
    }
    return "?";
}

class WholeRuns : public WindowProgramTest {
protected:
    // After a loss: the key at "press any key to continue", the high-score
    // screen and the file, the key on it and the next run's first screen.
    void finishRun(ModelPlayer& player, const Loss& loss) {
        app.tap(player.neutralKey());
        table.enter(loss.score, loss.gameNumber);
        player.expectHighScores(table);
        expectFile(table);
        app.tap(player.neutralKey());
        player.expectRunStart();
    }

    void expectFile(const HighScoreModel& expected) {
        const auto bytes = test::readBytes(app.folder() / "hiscore.dat");
        EXPECT_EQ(bytes, expected.fileBytes()) << "hiscore.dat holds\n"
                                               << test::hexBytes(bytes) << "\nthe rules have\n"
                                               << test::hexBytes(expected.fileBytes());
    }

    HighScoreModel table;
};

TEST_F(WholeRuns, EveryScreenAndTheFileFollowTheRulesThroughLossesOfEveryKind) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY));
    ModelPlayer player(app, 20240601);
    player.expectRunStart();
    EXPECT_FALSE(std::filesystem::exists(app.folder() / "hiscore.dat"))
        << "the file is touched before a loss";

    std::set<LossCause> causes;
    // Steers for a loss not seen yet, then for a game played through all its
    // cards; once through, the run ends the quick way.
    auto nextPolicy = [&]() -> Policy {
        if (!causes.contains(LossCause::nominalSkips)) return refuseAll;
        if (!causes.contains(LossCause::lineOver)) return towardsOver;
        if (!causes.contains(LossCause::lineUnder)) return towardsUnder;
        if (!causes.contains(LossCause::deathSkips)) return refuseBreakingCards;
        return [&](const RunModel& run, const ModelCard& card) {
            return player.savedByNewGame() == 0 ? throughTheDeck(run, card) : refuseAll(run, card);
        };
    };
    // A run that misses the end it steers for still ends in a loss that the
    // model checks; the next run tries again.
    constexpr int mostRuns = 12;
    for (int runs = 0; runs < mostRuns && (causes.size() < 4 || player.savedByNewGame() == 0);
         ++runs) {
        const Loss loss = player.playUntilLoss(nextPolicy());
        causes.insert(loss.cause);
        finishRun(player, loss);
    }
    for (LossCause cause : {LossCause::lineUnder, LossCause::lineOver, LossCause::deathSkips,
                            LossCause::nominalSkips})
        EXPECT_TRUE(causes.contains(cause))
            << "no run lost by " << causeName(cause) << " in " << mostRuns << " runs";
    EXPECT_GT(player.savedByNewGame(), 0)
        << "no game played through all 33 cards in " << mostRuns << " runs";
}

// Keys that type characters stay queued through both key waits: the one that
// ends a wait as well as those typed after it.
TEST_F(WholeRuns, KeysTypedAtTheTwoKeyWaitsArriveInOrderAtTheNextAnswer) {
    ASSERT_NO_FATAL_FAILURE(launch(DRAVIK2_BINARY));
    ModelPlayer player(app, 77, 0.0);
    player.expectRunStart();
    auto loseAndReachTheTable = [&](const std::string& atContinue) {
        const Loss loss = player.playUntilLoss(refuseAll);
        app.type(atContinue);
        table.enter(loss.score, loss.gameNumber);
        player.expectHighScores(table);
    };

    loseAndReachTheTable("a");
    app.type("bc");
    player.expectRunStart("abc");
    player.finishAnswer("abc");  // neither "y" nor "n": the same card again

    loseAndReachTheTable("y");
    app.type("\r");
    player.expectRunStartAfterAnUnseenAccept();

    loseAndReachTheTable("\r");
    app.tap(player.neutralKey());
    player.expectRunStart();  // after the empty answer, the same first card
    player.playTurn(acceptAll);
}

}  // namespace
}  // namespace dravik::windowtest
