#pragma once
#include <cstdint>

namespace Engine {

// Seedable random numbers with our own mapping to ranges, so one seed gives
// the same game on every machine and compiler (standard distributions differ
// between libraries).
class Random {
public:
    explicit Random(uint64_t seed = 0x7047A11Aull) { Seed(seed); }
    void Seed(uint64_t seed);

    uint32_t NextU32();
    float Value();                                  // [0, 1]
    float Range(float min, float max);              // [min, max]
    int Range(int minInclusive, int maxExclusive);  // [min, max); min when empty

    // The game-wide generator (seeded by --seed).
    static Random& Global();

private:
    uint64_t state_[2];
};

}  // namespace Engine
