/*
 * Holds the single seams object, forwards the default account sync to the game server request, and
 * hashes the player's token into the analytics id.
 */
#include "game/economy/economy_seams.hpp"

#include <openssl/evp.h>

#include <array>

#include "game/net/account_sync.hpp"

namespace wumble {

void DefaultSyncUserData(float cashBalance, float maxCash) {
    (void)SyncUserDataToServer(cashBalance, maxCash);
}

EconomySeams& EconomySeams::Instance() {
    static EconomySeams seams;
    return seams;
}

std::string AnalyticsUserId(std::string_view token) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // A failed digest gives an empty id. Otherwise 16 bytes become 32 digits, high half first:
    // byte 0xa7 is written as "a7".
    if (EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr) !=
            1 ||
        length < 16) {
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(32);
    for (unsigned int i = 0; i < 16; ++i) {
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0x0f]);
    }
    return text;
}

}  // namespace wumble
