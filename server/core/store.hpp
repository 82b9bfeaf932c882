#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace server {

// What account sync reports and the server keeps per player.
struct Account {
    std::int32_t moneyBalance = 0;
    double cashBalance = 0.0;
    std::int32_t spinBalance = 0;
    std::int32_t maxCash = 0;
    std::int64_t coinBalance = 0;
    std::int64_t syncedAt = 0;  // seconds since 1970 UTC of the last account sync, 0 = never
};

// One account sync as the client reported it: a missing balance keeps the stored one.
struct AccountReport {
    std::optional<std::int32_t> moneyBalance;
    double cashBalance = 0.0;
    std::optional<std::int32_t> spinBalance;
    std::optional<std::int32_t> maxCash;
    std::int64_t syncedAt = 0;
};

struct RedeemRequest {
    std::string accountName;
    double dollarValue = 0.0;
    double cashBalance = 0.0;
};

// One step of the store's schema, in each engine's dialect. Steps are applied in order of
// version, each once and in its own transaction, when a store opens; the store records the
// versions it holds, and one written by a newer server (a version this list does not know) is
// refused rather than guessed at.
struct SchemaMigration {
    int version = 0;
    const char* sqlite = "";
    const char* postgres = "";
};
[[nodiscard]] std::span<const SchemaMigration> SchemaMigrations();

// The server's store, over one of two engines: an SQLite file (the default: one server process
// owns it) or a PostgreSQL database (any number of server processes share it). Players are keyed
// by the SHA-256 of their token, so the store never holds a token. Every operation on a player's
// data takes that player's id, which only Identify hands out for the token of the request: no
// call reaches another player's rows. Every call is one transaction, so concurrent calls, from
// this process or another on the same database, never see or leave half of one.
// Thread-safe. A failed call logs the engine's reason and answers nothing / false / 0.
class Store {
  public:
    // The SQLite engine on a file, created when missing (mode 0600, WAL journal). Nothing and an
    // error text when the file cannot be opened, is not a store or holds a newer schema.
    static std::unique_ptr<Store> Open(const std::filesystem::path& file, std::string& error);
    // The SQLite engine in memory, for tests.
    static std::unique_ptr<Store> OpenInMemory(std::string& error);
    // The PostgreSQL engine on a libpq connection URL ("postgresql://user@host/db" or
    // "postgresql:///db?host=/socket/dir"), keeping at most `connections` (at least 1) open.
    // Nothing and an error text when the database cannot be reached or holds a newer schema.
    static std::unique_ptr<Store> OpenPostgres(const std::string& url, std::string& error,
                                               unsigned connections = kDefaultConnections);
    static constexpr unsigned kDefaultConnections = 8;
    // True when `location` names a PostgreSQL database rather than a file.
    [[nodiscard]] static bool IsPostgresUrl(std::string_view location);

    virtual ~Store() = default;
    Store() = default;
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    struct Player {
        std::int64_t id = 0;
        bool created = false;  // first request with this token
    };
    // The player of a token, created on first sight. Two first requests of one token at once
    // make one player. Nothing on a store failure.
    virtual std::optional<Player> Identify(std::string_view token, std::int64_t nowSeconds) = 0;

    virtual std::optional<Account> LoadAccount(std::int64_t playerId) = 0;
    // Applies a sync to the stored account in one step and answers the account as it now
    // stands: two syncs of one player at once both take effect, neither undoes the other's
    // balances. Nothing for an unknown player or on a store failure.
    virtual std::optional<Account> SyncAccount(std::int64_t playerId,
                                               const AccountReport& report) = 0;
    virtual bool SaveCoinBalance(std::int64_t playerId, std::int64_t coins) = 0;
    virtual bool AddRedeemRequest(std::int64_t playerId, const RedeemRequest& request,
                                  std::int64_t nowSeconds) = 0;
    virtual std::int64_t RedeemRequestCount(std::int64_t playerId) = 0;
    virtual std::int64_t PlayerCount() = 0;
    // The highest schema version the store holds (after opening: the newest this server knows).
    virtual int SchemaVersion() = 0;

    // How the store is best called by many requests: by `callers` threads at once (more wait
    // for one of them), each handing it groups of up to `group` requests (InOneTransaction).
    struct Parallelism {
        unsigned callers = 1;
        std::size_t group = 1;
    };
    [[nodiscard]] virtual Parallelism BestParallelism() const = 0;
    // Runs `work`, whose calls on this store from this thread then share one transaction where
    // the engine groups them (SQLite: a group of syncs commits at the cost of one; other
    // threads' calls wait until it ends). Each call answers as usual, but what the calls wrote
    // is stored only when this answers true, so their results may be told to anyone only then;
    // on false none of them counts as stored. An engine that does not group commits each call
    // on its own and answers true.
    virtual bool InOneTransaction(const std::function<void()>& work) = 0;

    // Lowercase hex SHA-256 of a token: the player's key in the store.
    [[nodiscard]] static std::string TokenKey(std::string_view token);
};

}  // namespace server
