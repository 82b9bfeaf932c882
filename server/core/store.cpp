/*
 * Supplies the parts of the store that do not depend on an open connection: the schema steps, the
 * choice between a file and a PostgreSQL location, and the key a player is looked up by. The steps
 * sit in a constant table that an engine walks while opening, running the text in its own dialect.
 * The key is computed afresh from the token on each call, with no state kept between calls.
 */
#include "server/core/store.hpp"

#include <openssl/evp.h>

#include <array>

namespace server {
namespace {

// The schema's history. A new step is appended with the next version; a released step never
// changes, since stores out there already hold it.
constexpr std::array kMigrations = {
    SchemaMigration{1,
                    // The first store files were made before versions were recorded: IF NOT EXISTS
                    // lets such a file take version 1 as it stands.
                    R"sql(
CREATE TABLE IF NOT EXISTS players (
    id INTEGER PRIMARY KEY,
    token_key TEXT NOT NULL UNIQUE,
    created_at INTEGER NOT NULL,
    money_balance INTEGER NOT NULL DEFAULT 0,
    cash_balance REAL NOT NULL DEFAULT 0,
    spin_balance INTEGER NOT NULL DEFAULT 0,
    max_cash INTEGER NOT NULL DEFAULT 0,
    coin_balance INTEGER NOT NULL DEFAULT 0,
    synced_at INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS redeem_requests (
    id INTEGER PRIMARY KEY,
    player_id INTEGER NOT NULL REFERENCES players(id),
    account_name TEXT NOT NULL,
    dollar_value REAL NOT NULL,
    cash_balance REAL NOT NULL,
    created_at INTEGER NOT NULL
);
CREATE INDEX IF NOT EXISTS redeem_requests_player ON redeem_requests(player_id);
)sql",
                    R"sql(
CREATE TABLE IF NOT EXISTS players (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    token_key TEXT NOT NULL UNIQUE,
    created_at BIGINT NOT NULL,
    money_balance INTEGER NOT NULL DEFAULT 0,
    cash_balance DOUBLE PRECISION NOT NULL DEFAULT 0,
    spin_balance INTEGER NOT NULL DEFAULT 0,
    max_cash INTEGER NOT NULL DEFAULT 0,
    coin_balance BIGINT NOT NULL DEFAULT 0,
    synced_at BIGINT NOT NULL DEFAULT 0
);
CREATE TABLE IF NOT EXISTS redeem_requests (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    player_id BIGINT NOT NULL REFERENCES players(id),
    account_name TEXT NOT NULL,
    dollar_value DOUBLE PRECISION NOT NULL,
    cash_balance DOUBLE PRECISION NOT NULL,
    created_at BIGINT NOT NULL
);
CREATE INDEX IF NOT EXISTS redeem_requests_player ON redeem_requests(player_id);
)sql"},
};

}  // namespace

// SqliteStore::Migrate takes the last entry as the newest version and skips those at or below the
// held one, so the table must stay non-empty and in ascending order.
std::span<const SchemaMigration> SchemaMigrations() {
    // The span points into a constant with static storage, so it stays valid for the whole run.
    return kMigrations;
}

bool Store::IsPostgresUrl(std::string_view location) {
    return location.starts_with("postgresql://") || location.starts_with("postgres://");
}

// No salt is mixed in: Identify finds a returning player by an equal key, so a changed digest or
// letter case would turn known tokens into new players.
std::string Store::TokenKey(std::string_view token) {
    // Sized for OpenSSL's largest digest; SHA-256 fills 32 bytes, so the loop below stops at
    // `length`, giving 64 characters.
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first: byte 0xa7 gives index 10, 'a', then index 7, '7'. Unsigned bytes keep
        // both indexes within 0 to 15.
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0f]);
    }
    return hex;
}

}  // namespace server
