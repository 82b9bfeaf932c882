#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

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

// Fills `out` from the operating system's secure random source (getrandom, else /dev/urandom).
// Secrets (the device id that serves as the player's token) come from here, never from Random,
// whose sequence a seed (given or logged) rebuilds. False when the source cannot be read; `out`
// is then not to be used.
[[nodiscard]] bool SecureRandomBytes(std::span<std::byte> out);

// `byteCount` bytes of SecureRandomBytes as lower-case hexadecimal digits; none when the source
// cannot be read.
[[nodiscard]] std::optional<std::string> SecureRandomHex(std::size_t byteCount);

}  // namespace engine
