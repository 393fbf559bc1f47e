// The keyboard queue and the count of key presses.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "console/screen_types.h"

namespace dravik {

class Keyboard {
public:
    static constexpr int capacity = 15;

    bool push(Key key);  // false when the queue is full and the key is dropped
    std::optional<Key> pop();
    bool empty() const { return count_ == 0; }
    int size() const { return count_; }

    void press() { ++presses_; }
    std::uint64_t presses() const { return presses_; }

private:
    std::array<Key, capacity> keys_{};
    int first_ = 0;
    int count_ = 0;
    std::uint64_t presses_ = 0;
};

}  // namespace dravik
