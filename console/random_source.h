// The game's random source: a 24-bit linear congruential generator.
#pragma once

#include <cstdint>

#include "console/host_only.h"

namespace dravik {

class RandomSource {
public:
    float next();              // a multiple of 2^-24 in [0, 1)
    void reseed(double seed);  // keeps the low 8 bits of the state
    std::uint32_t state() const { return state_; }

private:
    std::uint32_t state_ = 0x50000;
};

}  // namespace dravik
