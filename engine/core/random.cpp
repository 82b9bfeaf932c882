/*
 * Supplies repeatable draws from a seeded generator and, separately, unpredictable bytes from the
 * operating system. Float and integer draws take their bits from Next, which advances the one
 * shared state, so a replay needs the same seed and the same order of draws. The secure functions
 * do not touch that state.
 */
#include "engine/core/random.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace engine {

namespace {
std::uint64_t SplitMix(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9e3779b97f4a7c15ULL);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
    return z ^ (z >> 31);
}
std::uint64_t Rotl(std::uint64_t x, int k) {
    return (x << k) | (x >> (64 - k));
}
}  // namespace

Random& Random::Instance() {
    static Random random;
    return random;
}

Random::Random(std::uint64_t seed) {
    Seed(seed);
}

void Random::Seed(std::uint64_t seed) {
    // SplitMix advances the local `seed` by reference, so each state word gets a different value.
    for (auto& s : s_) {
        s = SplitMix(seed);
    }
}

std::uint64_t Random::Next() {
    const std::uint64_t result = Rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = Rotl(s_[3], 45);
    return result;
}

float Random::Value() {
    // 24 bits give every float step of [0, 1]; dividing by 2^24 - 1 includes 1.
    return static_cast<float>(Next() >> 40) / static_cast<float>((1u << 24) - 1);
}

int Random::Range(int minInclusive, int maxExclusive) {
    // An empty range draws nothing and leaves the sequence where it was.
    if (maxExclusive <= minInclusive) {
        return minInclusive;
    }
    const std::uint64_t span =
        static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - minInclusive);
    // Rejection keeps the draw unbiased.
    const std::uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    std::uint64_t r = Next();
    // For a span of 10 the limit is UINT64_MAX - 5, a multiple of 10, so each remainder is equally
    // likely. A rejected value costs an extra step of the sequence.
    while (r >= limit) {
        r = Next();
    }
    return static_cast<int>(minInclusive + static_cast<std::int64_t>(r % span));
}

float Random::Range(float minInclusive, float maxInclusive) {
    return minInclusive + (maxInclusive - minInclusive) * Value();
}

namespace {

// Reads all of `out` from /dev/urandom, for kernels without getrandom.
bool ReadUrandom(std::span<std::byte> out) {
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        return false;
    }
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        // End of file or a real error leaves `done` short, which the final comparison reports as
        // failure.
        if (n <= 0) {
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return done == out.size();
}

}  // namespace

bool SecureRandomBytes(std::span<std::byte> out) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Only a missing system call leads to the fallback, which fills the whole span again
            // from its start.
            return errno == ENOSYS && ReadUrandom(out);
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::string> SecureRandomHex(std::size_t byteCount) {
    std::vector<std::byte> bytes(byteCount);
    if (!SecureRandomBytes(bytes)) {
        return std::nullopt;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(byteCount * 2);
    for (const std::byte b : bytes) {
        const auto value = std::to_integer<unsigned>(b);
        // The high half goes first, so byte 0x0A becomes "0a".
        text += kHex[value >> 4];
        text += kHex[value & 0xF];
    }
    return text;
}

}  // namespace engine
