#include "console/random_source.h"

#include <bit>

namespace dravik {

namespace {
constexpr std::uint64_t stateMask = (1u << 24) - 1;
}

float RandomSource::next() {
    state_ = static_cast<std::uint32_t>((state_ * std::uint64_t{16598013} + 12820163) & stateMask);
    // Exact: a 24-bit whole number fits a single's significand.
    return static_cast<float>(state_) / 16777216.0f;
}

void RandomSource::reseed(double seed) {
    auto high = static_cast<std::uint32_t>(std::bit_cast<std::uint64_t>(seed) >> 32);
    high ^= high >> 16;
    state_ = ((high & 0xFFFF) << 8) | (state_ & 0xFF);
}

}  // namespace dravik
