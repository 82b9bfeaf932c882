#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

struct sqlite3;
struct sqlite3_stmt;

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

struct RedeemRequest {
    std::string accountName;
    double dollarValue = 0.0;
    double cashBalance = 0.0;
};

// The server's SQLite store. Players are keyed by the SHA-256 of their token, so the file never
// holds a token. Every operation on a player's data takes that player's id, which only Identify
// hands out for the token of the request: no call reaches another player's rows.
// Thread-safe (one connection behind a mutex; requests are short).
class Store {
  public:
    // Opens or creates the store file (mode 0600, WAL journal). Nothing and an error text when
    // the file cannot be opened or is not a store.
    static std::unique_ptr<Store> Open(const std::filesystem::path& file, std::string& error);
    // An in-memory store for tests.
    static std::unique_ptr<Store> OpenInMemory(std::string& error);

    struct PassKey {
      private:
        PassKey() = default;
        friend class Store;
    };
    Store(PassKey, sqlite3* db) : db_(db) {}
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    struct Player {
        std::int64_t id = 0;
        bool created = false;  // first request with this token
    };
    // The player of a token, created on first sight. Nothing on a store failure.
    std::optional<Player> Identify(std::string_view token, std::int64_t nowSeconds);

    std::optional<Account> LoadAccount(std::int64_t playerId);
    bool SaveAccountSync(std::int64_t playerId, const Account& account);
    bool SaveCoinBalance(std::int64_t playerId, std::int64_t coins);
    bool AddRedeemRequest(std::int64_t playerId, const RedeemRequest& request,
                          std::int64_t nowSeconds);
    std::int64_t RedeemRequestCount(std::int64_t playerId);
    std::int64_t PlayerCount();

    // Lowercase hex SHA-256 of a token: the player's key in the store.
    [[nodiscard]] static std::string TokenKey(std::string_view token);

  private:
    static std::unique_ptr<Store> Prepare(sqlite3* db, std::string& error);
    bool Execute(const char* sql);
    // The statement of `sql` (a literal: its address is the key), prepared once; nothing when
    // it cannot be prepared. Called with mutex_ held.
    sqlite3_stmt* Prepared(const char* sql);
    std::unique_lock<std::mutex> Lock();

    std::mutex mutex_;
    sqlite3* db_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

}  // namespace server
