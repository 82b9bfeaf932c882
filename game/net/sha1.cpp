/*
 * Computes SHA-1 in one pass over a complete byte string. Sha1Hex feeds each whole 64-byte block
 * to Compress, then one or two padded blocks built from the remainder, and prints the five state
 * words as hex. The blocks must go in order, because each one starts from the state the previous
 * one left.
 */
#include "game/net/sha1.hpp"

#include <array>
#include <cstdint>

namespace wumble {
namespace {

// `bits` must lie between 1 and 31, since 0 would shift right by the full 32-bit width, which is
// undefined. The callers use 1, 5 and 30.
constexpr std::uint32_t RotateLeft(std::uint32_t value, int bits) {
    return (value << bits) | (value >> (32 - bits));
}

void Compress(std::array<std::uint32_t, 5>& state, const unsigned char* block) {
    std::array<std::uint32_t, 80> w{};
    for (int i = 0; i < 16; ++i) {
        w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
               (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
    }
    for (int i = 16; i < 80; ++i) {
        w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    }
    std::uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        std::uint32_t f = 0;
        std::uint32_t k = 0;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        // The sum relies on unsigned wrap-around modulo 2^32. It is taken before the shuffle
        // below, which overwrites the values it reads.
        const std::uint32_t next = RotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = next;
    }
    // Adding to the old state, rather than replacing it, carries the earlier blocks into the
    // result.
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

}  // namespace

std::string Sha1Hex(std::string_view bytes) {
    std::array<std::uint32_t, 5> state{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u,
                                       0xC3D2E1F0u};
    const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t whole = bytes.size() - bytes.size() % 64;
    for (std::size_t offset = 0; offset < whole; offset += 64) {
        Compress(state, data + offset);
    }
    // The tail, the 0x80 marker, zeros, and the message length in bits (big-endian).
    std::array<unsigned char, 128> tail{};
    const std::size_t rest = bytes.size() - whole;
    for (std::size_t i = 0; i < rest; ++i) {
        tail[i] = data[whole + i];
    }
    tail[rest] = 0x80;
    // The marker and the length need 9 bytes: a remainder of 55 just fills one block, while 56
    // needs a second.
    const std::size_t tailBlocks = rest + 9 <= 64 ? 1 : 2;
    const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8u;
    for (int i = 0; i < 8; ++i) {
        // The lowest byte goes last, so a 3-byte message (24 bits) puts 24 in tail[63] and leaves
        // zeros before it.
        tail[tailBlocks * 64 - 1 - i] = static_cast<unsigned char>(bits >> (8 * i));
    }
    for (std::size_t block = 0; block < tailBlocks; ++block) {
        Compress(state, tail.data() + block * 64);
    }
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(40);
    for (const std::uint32_t word : state) {
        // Going from the top four bits down keeps leading zeros, so each word gives exactly 8
        // digits.
        for (int shift = 28; shift >= 0; shift -= 4) {
            hex.push_back(kDigits[(word >> shift) & 0xFu]);
        }
    }
    return hex;
}

}  // namespace wumble
