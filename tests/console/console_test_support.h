// Helpers for driving a Console the way the window does.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <string>
#include <string_view>
#include <vector>

#include "console/host.h"

namespace dravik::test {

using namespace std::chrono_literals;

inline constexpr auto deadline = 10s;

inline const Key enterKey = Key::character(13);
inline const Key backspaceKey = Key::character(8);
inline const Key tabKey = Key::character(9);

inline std::vector<Key> keysOf(std::u32string_view text) {
    std::vector<Key> keys;
    for (char32_t ch : text) keys.push_back(Key::character(ch));
    return keys;
}

inline std::vector<Key> operator+(std::vector<Key> left, const std::vector<Key>& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// Runs `game` on a game thread, hands it `keys` as the window would (a queue's
// worth each time the game waits for input) and returns what `game` returned.
// The console is stopped afterwards.
template <class Game>
auto runWithKeys(HostConsole& console, const std::vector<Key>& keys, Game game) {
    using Result = decltype(game(console));
    std::promise<Result> promise;
    auto result = promise.get_future();
    GameThread thread(console, [&](Console& c) { promise.set_value(game(c)); });
    for (std::size_t next = 0; next < keys.size();) {
        if (!console.waitUntilWaitingForInput(deadline)) {
            ADD_FAILURE() << "the game did not wait for input";
            return Result{};
        }
        for (int i = 0; i < 15 && next < keys.size(); ++i) console.queueKey(keys[next++]);
    }
    if (result.wait_for(deadline) != std::future_status::ready) {
        ADD_FAILURE() << "the game did not finish";
        return Result{};
    }
    return result.get();
}

inline std::string answerTo(HostConsole& console, const std::vector<Key>& keys) {
    return runWithKeys(console, keys, [](Console& c) { return c.readAnswer(); });
}

}  // namespace dravik::test
