// The keyboard queue, key waits and stopping, with the game on its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <future>
#include <string>
#include <vector>

#include "console/host.h"
#include "console_test_support.h"
#include "tests/support/temp_folder.h"

namespace dravik {
namespace {

using test::deadline;
using test::enterKey;
using test::keysOf;

TEST(Keyboard, QueueKeepsFifteenKeysAndDropsTheRest) {
    HostConsole console{ConsoleParts{}};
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
    HostConsole console{ConsoleParts{}};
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
    HostConsole console{ConsoleParts{}};
    Game game;
    GameThread thread(console, [&](Console& c) { game.waitThenAnswer(c); });
    ASSERT_TRUE(console.waitUntilWaitingForInput(deadline));
    console.pressKey(enterKey);
    ASSERT_EQ(game.result.wait_for(deadline), std::future_status::ready);
    EXPECT_EQ(game.result.get(), "");
}

TEST(Keyboard, ModifierPressEndsWaitKeyAndLeavesNothingInTheQueue) {
    HostConsole console{ConsoleParts{}};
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
    HostConsole console{ConsoleParts{}};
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
    HostConsole console{ConsoleParts{}};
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

// A stop ends the game at its next wait; a step under way runs to its end.
TEST(Console, OnceStoppedOnlyTheWaitsThrow) {
    const test::TempFolder folder;
    int boxes = 0;
    HostConsole console{ConsoleParts{.errorBox = [&](const ErrorReport&) { return ++boxes, true; },
                                     .programFolder = folder.path()}};
    console.pressKey(enterKey);  // readAnswer must throw even with a key ready
    console.stop();

    console.printItem("a");
    console.printText("b");
    console.endLine();
    console.reseedRandom(console.clockSeconds());
    console.nextRandom();
    console.openFile("hiscore.dat", 10);
    console.writeAt(4, 1.5f, 30);
    float read = 0;
    console.readAt(4, read, 20);
    console.closeFile();
    EXPECT_EQ(console.screen().rowText(0), "ab");
    EXPECT_EQ(read, 1.5f);

    const std::vector<std::pair<const char*, Wait>> waits = {
        {"readAnswer", [](Console& c) { c.readAnswer(); }},
        {"waitKey", [](Console& c) { c.waitKey(); }},
        {"a failing read's error box", [](Console& c) { float f = 0; c.readAt(4, f, 20); }},
    };
    for (const auto& [name, wait] : waits) {
        EXPECT_THROW(wait(console), ConsoleStopped) << name;
    }
    EXPECT_EQ(boxes, 0) << "no error box once stopping";
}

}  // namespace
}  // namespace dravik
