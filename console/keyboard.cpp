/*
 * A fixed ring of 15 keys: push adds behind the newest and drops the key when full, and pop takes
 * the oldest first.
 */
#include "console/keyboard.h"

namespace dravik {

bool Keyboard::push(Key key) {
    if (count_ == capacity) return false;
    keys_[(first_ + count_) % capacity] = key;
    ++count_;
    return true;
}

std::optional<Key> Keyboard::pop() {
    if (count_ == 0) return std::nullopt;
    const Key key = keys_[first_];
    first_ = (first_ + 1) % capacity;
    --count_;
    return key;
}

}  // namespace dravik
