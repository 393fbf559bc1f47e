// The keyboard queue, key waits and stopping, with the game on its own thread.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "console/host.h"
#include "tests/console/console_test_support.h"
#include "tests/support/case_names.h"
#include "tests/support/run_step.h"
#include "tests/support/temp_folder.h"

namespace dravik {
namespace {

using test::deadline;
using test::enterKey;
using test::keysOf;
using test::pressing;
using test::operator+;
using test::operator<<;

// Twenty keys, a to t, are pressed, but the answer taken with Enter at its wait holds only a to o.
// The first fifteen keys stay queued and the five after them are dropped.
TEST(Keyboard, QueueKeepsFifteenKeysAndDropsTheRest) {
    HostConsole console{ConsoleParts{}};
    for (const Key& key : keysOf(U"abcdefghijklmnopqrst")) console.pressKey(key);
    EXPECT_EQ(test::answerTo(console, {enterKey}), "abcdefghijklmno");
}

// A key wait, then an answer, as the game does after "press any key".
struct WaitKeyCase {
    const char* name;
    std::vector<Key> typedAhead;        // pressed before the wait, so they do not end it
    std::vector<test::AtWait> atWaits;  // at the key wait, then at the answer's
    std::string answer;
};

// A key-down that puts no character in the queue. In the third case it still ends waitKey, so the
// answer afterwards holds only the x typed at it.
const test::AtWait modifierDown = [](HostConsole& console) { console.keyDown(); };

// A key pressed at waitKey ends the wait and stays queued for readAnswer. In the first case b
// follows the typed-ahead a. In the second, the queued Enter ends the answer at once, although
// only one AtWait is given.
const std::vector<WaitKeyCase> waitKeyCases = {
    {"a character pressed at waitKey starts the next answer",
     keysOf(U"a"),
     {pressing(keysOf(U"b")), pressing({enterKey})},
     "ab"},
    {"Enter pressed at waitKey makes the next answer empty", {}, {pressing({enterKey})}, ""},
    {"a modifier ends waitKey and leaves nothing in the queue",
     {},
     {modifierDown, pressing(keysOf(U"x") + std::vector{enterKey})},
     "x"},
};

class WaitKeyThenAnswer : public ::testing::TestWithParam<WaitKeyCase> {};

// The body makes the two waits the case's AtWaits are listed for: waitKey first, then readAnswer.
TEST_P(WaitKeyThenAnswer, Answer) {
    const WaitKeyCase& c = GetParam();
    HostConsole console{ConsoleParts{}};
    for (const Key& key : c.typedAhead) console.pressKey(key);
    std::string answer;
    test::runStep(
        console,
        [&answer](Console& game) {
            game.waitKey();
            answer = game.readAnswer();
        },
        c.atWaits);
    EXPECT_EQ(answer, c.answer);
}

INSTANTIATE_TEST_SUITE_P(Keyboard, WaitKeyThenAnswer, ::testing::ValuesIn(waitKeyCases),
                         test::CaseName());

// queueKey adds a key without ending waitKey, so the game is still waiting and returned stays
// false. Only keyDown ends the first wait; the game then reaches the second waitKey, which the
// last check sees.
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

struct WaitCase {
    const char* name;
    std::function<void(Console&)> wait;
};

const std::vector<WaitCase> inputWaits = {
    {"readAnswer", [](Console& c) { c.readAnswer(); }},
    {"waitKey", [](Console& c) { c.waitKey(); }},
};

class StopEndsWait : public ::testing::TestWithParam<WaitCase> {};

// A stop while readAnswer or waitKey is pending makes that call throw ConsoleStopped. The catch
// records this and rethrows, so the exception still leaves the game body.
TEST_P(StopEndsWait, PendingWaitThrowsConsoleStopped) {
    HostConsole console{ConsoleParts{}};
    std::atomic<bool> stoppedInWait{false};
    GameThread thread(console, [&](Console& c) {
        try {
            GetParam().wait(c);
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

INSTANTIATE_TEST_SUITE_P(Console, StopEndsWait, ::testing::ValuesIn(inputWaits), test::CaseName());

// Ctrl+Break at a key wait: the Ctrl ends the wait before the Break stops the
// console, so the game takes its next step and stops at the wait after it.
TEST(Console, AKeyPressedBeforeTheStopEndsTheKeyWait) {
    HostConsole console{ConsoleParts{}};
    std::atomic<bool> keyWaitReturned{false}, stoppedInAnswer{false};
    GameThread thread(console, [&](Console& c) {
        c.waitKey();
        keyWaitReturned = true;
        try {
            c.readAnswer();
        } catch (const ConsoleStopped&) {
            stoppedInAnswer = true;
            throw;
        }
    });
    ASSERT_TRUE(console.waitUntilWaitingForInput(deadline));
    // keyDown and stop come one after the other with no wait between them. The key must still end
    // waitKey, and the stop then ends the readAnswer that follows.
    console.keyDown();
    console.stop();
    thread.join();
    EXPECT_TRUE(keyWaitReturned);
    EXPECT_TRUE(stoppedInAnswer);
}

// Adds a failing read to the two input waits. readAt with no file open would show an error box,
// which becomes a throwing wait once stopping.
const std::vector<WaitCase> everyWait = [] {
    std::vector<WaitCase> waits = inputWaits;
    waits.push_back({"a failing read's error box", [](Console& c) {
                         float f = 0;
                         c.readAt(4, f, 20);
                     }});
    return waits;
}();

class OnceStopped : public ::testing::TestWithParam<WaitCase> {};

// A stop ends the game at its next wait; a step under way runs to its end.
TEST_P(OnceStopped, OnlyTheWaitsThrow) {
    // The program folder is a fresh temporary one, so hiscore.dat is created there.
    const test::TempFolder folder;
    int boxes = 0;
    HostConsole console{ConsoleParts{.errorBox = [&](const ErrorReport&) { return ++boxes, true; },
                                     .programFolder = folder.path()}};
    console.pressKey(enterKey);  // readAnswer must throw even with a key ready
    // The stop comes before every call below, yet printing, the clock, the random source and the
    // file steps all still run. The row text and the value read back show this; only the wait from
    // the case throws.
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

    // In the failing-read case the file was closed just before, so readAt fails. It throws instead
    // of showing a box, and boxes stays 0.
    EXPECT_THROW(GetParam().wait(console), ConsoleStopped);
    EXPECT_EQ(boxes, 0) << "no error box once stopping";
}

INSTANTIATE_TEST_SUITE_P(Console, OnceStopped, ::testing::ValuesIn(everyWait), test::CaseName());

}  // namespace
}  // namespace dravik
