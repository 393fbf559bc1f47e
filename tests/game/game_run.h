// The real game on a test console: the test chooses each card and types the answers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/game.h"
#include "tests/game/game_test_support.h"

namespace dravik::test {

struct Turn {
    int card;
    const char* answer;
};

class GameRun : public ::testing::Test {
protected:
    // Starts the game with `firstCard` drawn and waits for its first answer.
    void start(int firstCard) {
        drawNext({firstCard});
        thread = std::make_unique<GameThread>(console, [this](Console& c) { runGame(state, c); });
        waitForInput();
    }

    // Makes the next draws take these cards, each on its first attempt.
    void drawNext(const std::vector<int>& cards) {
        std::uint32_t randomState = console.randomState();
        for (const int card : cards) {
            const double seconds = clockValueDrawing(randomState, card);
            t.clock.push(seconds);
            randomState = stateAfterAttempt(randomState, seconds);
        }
    }

    void waitForInput() {
        if (!console.waitUntilWaitingForInput(deadline)) {
            throw std::runtime_error("the game did not wait for input");
        }
    }

    // Types `text` and Enter, with the next draw taking `nextCard`.
    void answer(std::string_view text, int nextCard) {
        drawNext({nextCard});
        answer(text);
    }

    // Types `text` and Enter; a draw that follows takes whatever the clock gives.
    void answer(std::string_view text) {
        typeLine(console, text);
        waitForInput();
    }

    void pressKey(char32_t c) {
        console.pressKey(Key::character(c));
        waitForInput();
    }

    // Plays `turns`, the first of which is on the screen; then `nextCard` is drawn.
    void play(const std::vector<Turn>& turns, int nextCard) {
        for (std::size_t i = 0; i < turns.size(); ++i) {
            ASSERT_EQ(state.draw, static_cast<float>(turns[i].card)) << "turn " << i;
            answer(turns[i].answer, i + 1 < turns.size() ? turns[i + 1].card : nextCard);
        }
    }

    std::vector<std::string> rows(int count = screenRows) const { return rowsOf(console, count); }

    TestConsole t;
    HostConsole& console = t.console;
    GameState state;
    std::unique_ptr<GameThread> thread;  // last: stopped and joined first
};

}  // namespace dravik::test
