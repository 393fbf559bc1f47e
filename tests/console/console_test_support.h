// Helpers for driving a Console the way the window does.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "console/host.h"
#include "console/keyboard.h"
#include "tests/support/deadline.h"
#include "tests/support/run_step.h"

namespace dravik::test {

inline const Key enterKey = Key::character(keyCode::enter);
inline const Key backspaceKey = Key::character(keyCode::backspace);
inline const Key tabKey = Key::character(keyCode::tab);

inline std::vector<Key> keysOf(std::u32string_view text) {
    std::vector<Key> keys;
    for (char32_t ch : text) keys.push_back(Key::character(ch));
    return keys;
}

inline std::vector<Key> operator+(std::vector<Key> left, const std::vector<Key>& right) {
    left.insert(left.end(), right.begin(), right.end());
    return left;
}

// At one wait: each of `keys` pressed, as a typed key is.
inline AtWait pressing(std::vector<Key> keys) {
    return [keys = std::move(keys)](HostConsole& console) {
        for (const Key& key : keys) console.pressKey(key);
    };
}

// At each wait, the next queue's worth of `keys`, queued as the window queues them.
inline std::vector<AtWait> queueing(const std::vector<Key>& keys) {
    constexpr auto queueSize = static_cast<std::size_t>(Keyboard::capacity);
    std::vector<AtWait> atWaits;
    for (std::size_t first = 0; first < keys.size(); first += queueSize) {
        std::vector<Key> queued;
        for (std::size_t i = first; i < keys.size() && i < first + queueSize; ++i)
            queued.push_back(keys[i]);
        atWaits.push_back([queued](HostConsole& console) {
            for (const Key& key : queued) console.queueKey(key);
        });
    }
    return atWaits;
}

// The answer that readAnswer returns for `keys`, handed over as the window would.
inline std::string answerTo(HostConsole& console, const std::vector<Key>& keys) {
    std::string answer;
    runStep(
        console, [&answer](Console& c) { answer = c.readAnswer(); }, queueing(keys));
    return answer;
}

}  // namespace dravik::test
