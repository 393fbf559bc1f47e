// The keyboard queue, key waits and stopping, with the game on its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "console/console.h"
#include "console_test_support.h"

namespace dravik {
namespace {

using test::deadline;
using test::enterKey;
using test::keysOf;

TEST(Keyboard, QueueKeepsFifteenKeysAndDropsTheRest) {
    Console console{ConsoleParts{}};
    for (const Key& key : keysOf(U"abcdefghijklmnopqrst")) console.pressKey(key);
    EXPECT_EQ(test::answerTo(console, {enterKey}), "abcdefghijklmno");
}

struct Game {
    std::promise<std::string> answer;
    std::future<std::string> result = answer.get_future();

    // waitKey, then readAnswer, as the game does after "press any key".
    void waitThenAnswer(Console& console) {
        console.waitKey();
        answer.set_value(console.readAnswer());
    }
};

TEST(Keyboard, CharacterPressedAtWaitKeyStartsTheNextAnswer) {
    Console console{ConsoleParts{}};
    console.pressKey(Key::character(U'a'));  // typed ahead, before the wait
    Game game;
    GameThread thread(console, [&](Console& c) { game.waitThenAnswer(c); });
    ASSERT_TRUE(console.waitUntilWaitingForInput(deadline)) << "a press made before the wait does not end it";
    console.pressKey(Key::character(U'b'));
    ASSERT_TRUE(console.waitUntilWaitingForInput(deadline));
    console.pressKey(enterKey);
    ASSERT_EQ(game.result.wait_for(deadline), std::future_status::ready);
    EXPECT_EQ(game.result.get(), "ab");
}

TEST(Keyboard, EnterPressedAtWaitKeyMakesTheNextAnswerEmpty) {
    Console console{ConsoleParts{}};
    Game game;
    GameThread thread(console, [&](Console& c) { game.waitThenAnswer(c); });
    ASSERT_TRUE(console.waitUntilWaitingForInput(deadline));
    console.pressKey(enterKey);
    ASSERT_EQ(game.result.wait_for(deadline), std::future_status::ready);
    EXPECT_EQ(game.result.get(), "");
}

TEST(Keyboard, ModifierPressEndsWaitKeyAndLeavesNothingInTheQueue) {
    Console console{ConsoleParts{}};
    Game game;
    GameThread thread(console, [&](Console& c) { game.waitThenAnswer(c); });
    ASSERT_TRUE(console.waitUntilWaitingForInput(deadline));
    console.keyDown();
    ASSERT_TRUE(console.waitUntilWaitingForInput(deadline));
    console.pressKey(Key::character(U'x'));
    console.pressKey(enterKey);
    ASSERT_EQ(game.result.wait_for(deadline), std::future_status::ready);
    EXPECT_EQ(game.result.get(), "x");
}

TEST(Keyboard, QueueKeyAloneDoesNotEndWaitKey) {
    Console console{ConsoleParts{}};
    std::atomic<bool> returned{false};
    GameThread thread(console, [&](Console& c) {
        c.waitKey();
        returned = true;
        c.waitKey();
    });
    ASSERT_TRUE(console.waitUntilWaitingForInput(deadline));
    console.queueKey(Key::character(U'a'));
    EXPECT_TRUE(console.waitUntilWaitingForInput(deadline));
    EXPECT_FALSE(returned);
    console.keyDown();
    ASSERT_TRUE(console.waitUntilWaitingForInput(deadline));
    EXPECT_TRUE(returned);
}

using Wait = std::function<void(Console&)>;

class StopEndsWait : public ::testing::TestWithParam<Wait> {};

TEST_P(StopEndsWait, PendingWaitThrowsConsoleStopped) {
    Console console{ConsoleParts{}};
    std::atomic<bool> stoppedInWait{false};
    GameThread thread(console, [&](Console& c) {
        try {
            GetParam()(c);
        } catch (const ConsoleStopped&) {
            stoppedInWait = true;
            throw;
        }
    });
    ASSERT_TRUE(console.waitUntilWaitingForInput(deadline));
    console.stop();
    thread.join();
    EXPECT_TRUE(stoppedInWait);
    EXPECT_TRUE(console.stopping());
    EXPECT_FALSE(console.waitUntilWaitingForInput(deadline)) << "a stopped game waits for nothing";
}

INSTANTIATE_TEST_SUITE_P(Console, StopEndsWait,
                         ::testing::Values(Wait([](Console& c) { c.readAnswer(); }),
                                           Wait([](Console& c) { c.waitKey(); })));

TEST(Console, EveryGameOperationThrowsOnceStopped) {
    Console console{ConsoleParts{}};
    console.pressKey(enterKey);  // readAnswer must throw even with a key ready
    console.stop();
    const std::vector<std::pair<const char*, Wait>> operations = {
        {"printItem", [](Console& c) { c.printItem("a"); }},
        {"printText", [](Console& c) { c.printText("a"); }},
        {"endLine", [](Console& c) { c.endLine(); }},
        {"clearScreen", [](Console& c) { c.clearScreen(); }},
        {"readAnswer", [](Console& c) { c.readAnswer(); }},
        {"waitKey", [](Console& c) { c.waitKey(); }},
        {"clockSeconds", [](Console& c) { c.clockSeconds(); }},
        {"reseedRandom", [](Console& c) { c.reseedRandom(1.0); }},
        {"nextRandom", [](Console& c) { c.nextRandom(); }},
        {"openFile", [](Console& c) { c.openFile("hiscore.dat", 1); }},
        {"readAt", [](Console& c) { float f = 0; c.readAt(4, f, 1); }},
        {"writeAt", [](Console& c) { c.writeAt(4, 1.0f, 1); }},
        {"closeFile", [](Console& c) { c.closeFile(); }},
    };
    for (const auto& [name, operation] : operations) {
        EXPECT_THROW(operation(console), ConsoleStopped) << name;
    }
    EXPECT_EQ(console.screen().rowText(0), "") << "nothing printed after the stop";
}

}  // namespace
}  // namespace dravik
