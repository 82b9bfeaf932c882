#include "server/core/store.hpp"

#include <openssl/evp.h>
#include <spdlog/fmt/fmt.h>
#include <sqlite3.h>

#include <array>
#include <cstdio>
#include <thread>

#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"

namespace server {
namespace {

// One use of a prepared statement that the store keeps: reset and its bindings cleared on scope
// exit, ready for the next use.
class Statement {
  public:
    explicit Statement(sqlite3_stmt* stmt) : stmt_(stmt) {}
    ~Statement() {
        if (stmt_ != nullptr) {
            sqlite3_reset(stmt_);
            sqlite3_clear_bindings(stmt_);
        }
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    [[nodiscard]] bool Ok() const { return stmt_ != nullptr; }
    sqlite3_stmt* get() { return stmt_; }
    void Bind(int index, std::int64_t value) { sqlite3_bind_int64(stmt_, index, value); }
    void Bind(int index, double value) { sqlite3_bind_double(stmt_, index, value); }
    void Bind(int index, std::string_view text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(stmt_); }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

constexpr const char* kSchema = R"sql(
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
)sql";

}  // namespace

std::string Store::TokenKey(std::string_view token) {
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    EVP_Digest(token.data(), token.size(), digest.data(), &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(kHex[digest[i] >> 4]);
        hex.push_back(kHex[digest[i] & 0x0f]);
    }
    return hex;
}

std::unique_ptr<Store> Store::Open(const std::filesystem::path& file, std::string& error) {
    sqlite3* db = nullptr;
    const int rc = sqlite3_open_v2(
        file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
        nullptr);
    if (rc != SQLITE_OK) {
        error = "cannot open store " + file.string() + ": " +
                (db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        sqlite3_close(db);
        return nullptr;
    }
    (void)engine::paths::MakeFilePrivate(file);
    auto store = Prepare(db, error);
    if (store) {
        // One server process owns its store: the lock is taken once instead of around every
        // statement, and a second process on the same folder finds the store busy.
        store->Execute("PRAGMA locking_mode=EXCLUSIVE;");
        store->Execute("PRAGMA journal_mode=WAL;");
        store->Execute("PRAGMA synchronous=NORMAL;");
    }
    return store;
}

std::unique_ptr<Store> Store::OpenInMemory(std::string& error) {
    sqlite3* db = nullptr;
    if (sqlite3_open(":memory:", &db) != SQLITE_OK) {
        error = "cannot open an in-memory store";
        sqlite3_close(db);
        return nullptr;
    }
    return Prepare(db, error);
}

std::unique_ptr<Store> Store::Prepare(sqlite3* db, std::string& error) {
    auto store = std::make_unique<Store>(PassKey{}, db);
    sqlite3_busy_timeout(db, 2000);
    char* message = nullptr;
    if (sqlite3_exec(db, kSchema, nullptr, nullptr, &message) != SQLITE_OK) {
        error = std::string("store schema failed: ") + (message != nullptr ? message : "?");
        sqlite3_free(message);
        return nullptr;
    }
    return store;
}

Store::~Store() {
    for (const auto& [sql, stmt] : statements_) {
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db_);
}

std::unique_lock<std::mutex> Store::Lock() {
    // A store call holds the lock for a few microseconds; a short spin mostly gets it without
    // the sleep and wake-up that a blocked thread pays, which cost more than the call itself
    // when many serving threads queue for the store.
    constexpr int kSpins = 200;
    for (int i = 0; i < kSpins; ++i) {
        if (mutex_.try_lock()) {
            return std::unique_lock<std::mutex>(mutex_, std::adopt_lock);
        }
        std::this_thread::yield();
    }
    return std::unique_lock<std::mutex>(mutex_);
}

sqlite3_stmt* Store::Prepared(const char* sql) {
    if (const auto found = statements_.find(sql); found != statements_.end()) {
        return found->second;
    }
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr) != SQLITE_OK) {
        engine::log::Error(fmt::format("store: cannot prepare statement: {}", sqlite3_errmsg(db_)));
        return nullptr;
    }
    statements_.emplace(sql, stmt);
    return stmt;
}

bool Store::Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        engine::log::Error(
            fmt::format("store: {} failed: {}", sql, message != nullptr ? message : "?"));
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::optional<Store::Player> Store::Identify(std::string_view token, std::int64_t nowSeconds) {
    const std::string key = TokenKey(token);
    const auto lock = Lock();
    {
        Statement find(Prepared("SELECT id FROM players WHERE token_key = ?1"));
        if (!find.Ok()) {
            return std::nullopt;
        }
        find.Bind(1, std::string_view(key));
        if (find.Step() == SQLITE_ROW) {
            return Player{sqlite3_column_int64(find.get(), 0), false};
        }
    }
    Statement insert(Prepared("INSERT INTO players (token_key, created_at) VALUES (?1, ?2)"));
    if (!insert.Ok()) {
        return std::nullopt;
    }
    insert.Bind(1, std::string_view(key));
    insert.Bind(2, nowSeconds);
    if (insert.Step() != SQLITE_DONE) {
        engine::log::Error(fmt::format("store: cannot add a player: {}", sqlite3_errmsg(db_)));
        return std::nullopt;
    }
    return Player{sqlite3_last_insert_rowid(db_), true};
}

std::optional<Account> Store::LoadAccount(std::int64_t playerId) {
    const auto lock = Lock();
    Statement select(
        Prepared("SELECT money_balance, cash_balance, spin_balance, max_cash, coin_balance, "
                 "synced_at FROM players WHERE id = ?1"));
    if (!select.Ok()) {
        return std::nullopt;
    }
    select.Bind(1, playerId);
    if (select.Step() != SQLITE_ROW) {
        return std::nullopt;
    }
    Account account;
    account.moneyBalance = sqlite3_column_int(select.get(), 0);
    account.cashBalance = sqlite3_column_double(select.get(), 1);
    account.spinBalance = sqlite3_column_int(select.get(), 2);
    account.maxCash = sqlite3_column_int(select.get(), 3);
    account.coinBalance = sqlite3_column_int64(select.get(), 4);
    account.syncedAt = sqlite3_column_int64(select.get(), 5);
    return account;
}

bool Store::SaveAccountSync(std::int64_t playerId, const Account& account) {
    const auto lock = Lock();
    Statement update(
        Prepared("UPDATE players SET money_balance = ?2, cash_balance = ?3, spin_balance = ?4, "
                 "max_cash = ?5, synced_at = ?6 WHERE id = ?1"));
    if (!update.Ok()) {
        return false;
    }
    update.Bind(1, playerId);
    update.Bind(2, static_cast<std::int64_t>(account.moneyBalance));
    update.Bind(3, account.cashBalance);
    update.Bind(4, static_cast<std::int64_t>(account.spinBalance));
    update.Bind(5, static_cast<std::int64_t>(account.maxCash));
    update.Bind(6, account.syncedAt);
    return update.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

bool Store::SaveCoinBalance(std::int64_t playerId, std::int64_t coins) {
    const auto lock = Lock();
    Statement update(Prepared("UPDATE players SET coin_balance = ?2 WHERE id = ?1"));
    if (!update.Ok()) {
        return false;
    }
    update.Bind(1, playerId);
    update.Bind(2, coins);
    return update.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

bool Store::AddRedeemRequest(std::int64_t playerId, const RedeemRequest& request,
                             std::int64_t nowSeconds) {
    const auto lock = Lock();
    Statement insert(
        Prepared("INSERT INTO redeem_requests (player_id, account_name, dollar_value, "
                 "cash_balance, created_at) VALUES (?1, ?2, ?3, ?4, ?5)"));
    if (!insert.Ok()) {
        return false;
    }
    insert.Bind(1, playerId);
    insert.Bind(2, std::string_view(request.accountName));
    insert.Bind(3, request.dollarValue);
    insert.Bind(4, request.cashBalance);
    insert.Bind(5, nowSeconds);
    return insert.Step() == SQLITE_DONE;
}

std::int64_t Store::RedeemRequestCount(std::int64_t playerId) {
    const auto lock = Lock();
    Statement count(Prepared("SELECT COUNT(*) FROM redeem_requests WHERE player_id = ?1"));
    if (!count.Ok()) {
        return 0;
    }
    count.Bind(1, playerId);
    return count.Step() == SQLITE_ROW ? sqlite3_column_int64(count.get(), 0) : 0;
}

std::int64_t Store::PlayerCount() {
    const auto lock = Lock();
    Statement count(Prepared("SELECT COUNT(*) FROM players"));
    if (!count.Ok()) {
        return 0;
    }
    return count.Step() == SQLITE_ROW ? sqlite3_column_int64(count.get(), 0) : 0;
}

}  // namespace server
