#pragma once

#include <cstdint>

namespace engine {

// The one random source of the game (xoshiro256**, seeded by splitmix64). Every draw of the game
// goes through Random::Instance(); `--seed` fixes it. The sequence for a seed is the same on every
// platform because the mapping to ranges is our own.
class Random {
  public:
    static Random& Instance();

    explicit Random(std::uint64_t seed = 0x5eed);

    void Seed(std::uint64_t seed);

    // A float in [0, 1], both ends included.
    [[nodiscard]] float Value();
    // An integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    [[nodiscard]] int Range(int minInclusive, int maxExclusive);
    // A float in [minInclusive, maxInclusive].
    [[nodiscard]] float Range(float minInclusive, float maxInclusive);
    // 64 random bits.
    [[nodiscard]] std::uint64_t Next();

  private:
    std::uint64_t s_[4]{};
};

}  // namespace engine
