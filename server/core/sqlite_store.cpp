// The store's SQLite engine: one connection behind a mutex (a call holds it for microseconds).
// Calls made inside InOneTransaction share one write transaction, so a group of syncs pays one
// commit (one append to the WAL journal) instead of one each.
#include <spdlog/fmt/fmt.h>
#include <sqlite3.h>

#include <mutex>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/log/log.hpp"
#include "engine/paths/paths.hpp"
#include "server/core/known_players.hpp"
#include "server/core/store.hpp"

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
    void Bind(int index, std::optional<std::int32_t> value) {
        if (value) {
            sqlite3_bind_int64(stmt_, index, *value);
        } else {
            sqlite3_bind_null(stmt_, index);
        }
    }
    void Bind(int index, std::string_view text) {
        sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                          SQLITE_TRANSIENT);
    }
    int Step() { return sqlite3_step(stmt_); }

  private:
    sqlite3_stmt* stmt_ = nullptr;
};

class SqliteStore final : public Store {
  public:
    explicit SqliteStore(sqlite3* db) : db_(db) { sqlite3_busy_timeout(db_, 2000); }
    ~SqliteStore() override {
        for (const auto& [sql, stmt] : statements_) {
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db_);
    }

    // Brings the schema to the newest version in one transaction. False with `error` set when
    // a step fails or the store holds a version this server does not know.
    bool Migrate(std::string& error);
    bool Execute(const char* sql);

    std::optional<Player> Identify(std::string_view token, std::int64_t nowSeconds) override;
    std::optional<Account> LoadAccount(std::int64_t playerId) override;
    std::optional<Account> SyncAccount(std::int64_t playerId, const AccountReport& report) override;
    bool SaveCoinBalance(std::int64_t playerId, std::int64_t coins) override;
    bool AddRedeemRequest(std::int64_t playerId, const RedeemRequest& request,
                          std::int64_t nowSeconds) override;
    std::int64_t RedeemRequestCount(std::int64_t playerId) override;
    std::int64_t PlayerCount() override;
    int SchemaVersion() override;
    [[nodiscard]] Parallelism BestParallelism() const override { return {1, kMaxGroup}; }
    bool InOneTransaction(const std::function<void()>& work) override;

  private:
    // Requests one transaction holds at most: larger groups commit no cheaper, and the first
    // of a group waits for the last.
    static constexpr std::size_t kMaxGroup = 256;

    // The statement of `sql` (a literal: its address is the key), prepared once; nothing when
    // it cannot be prepared. Called with mutex_ held.
    sqlite3_stmt* Prepared(const char* sql);
    std::unique_lock<std::recursive_mutex> Lock();
    std::int64_t Count(const char* sql, std::optional<std::int64_t> id);
    int HeldVersion();
    void RememberWhenStored(const std::string& key, std::int64_t id);

    // Recursive: the calls inside InOneTransaction take it again on the thread that holds it.
    std::recursive_mutex mutex_;
    sqlite3* db_;
    KnownPlayers known_;
    // Players seen inside the open group: a rolled-back group's new rows do not exist, and
    // their ids would be handed out again, so they are remembered only after its commit.
    std::vector<std::pair<std::string, std::int64_t>> unconfirmed_;
    std::unordered_map<const char*, sqlite3_stmt*> statements_;
};

// The six balance columns in the order ReadAccount reads them.
constexpr const char* kAccountColumns =
    "money_balance, cash_balance, spin_balance, max_cash, coin_balance, synced_at";

Account ReadAccount(sqlite3_stmt* row) {
    Account account;
    account.moneyBalance = sqlite3_column_int(row, 0);
    account.cashBalance = sqlite3_column_double(row, 1);
    account.spinBalance = sqlite3_column_int(row, 2);
    account.maxCash = sqlite3_column_int(row, 3);
    account.coinBalance = sqlite3_column_int64(row, 4);
    account.syncedAt = sqlite3_column_int64(row, 5);
    return account;
}

std::unique_ptr<SqliteStore> Migrated(sqlite3* db, std::string& error) {
    auto store = std::make_unique<SqliteStore>(db);
    if (!store->Migrate(error)) {
        return nullptr;
    }
    return store;
}

}  // namespace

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
    auto store = Migrated(db, error);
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
    return Migrated(db, error);
}

namespace {

bool SqliteStore::Migrate(std::string& error) {
    const auto fail = [&](std::string text) {
        error = std::move(text);
        Execute("ROLLBACK;");
        return false;
    };
    char* message = nullptr;
    const auto run = [&](const char* sql) {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) == SQLITE_OK) {
            return true;
        }
        error = std::string("store schema failed: ") + (message != nullptr ? message : "?");
        sqlite3_free(message);
        message = nullptr;
        return false;
    };
    if (!run("BEGIN IMMEDIATE;")) {
        return false;
    }
    if (!run("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY);")) {
        return fail(error);
    }
    const int held = HeldVersion();
    const int newest = SchemaMigrations().back().version;
    if (held > newest) {
        return fail(
            fmt::format("store schema version {} is newer than this server's {}", held, newest));
    }
    for (const SchemaMigration& step : SchemaMigrations()) {
        if (step.version <= held) {
            continue;
        }
        if (!run(step.sqlite) ||
            !run(fmt::format("INSERT INTO schema_migrations (version) VALUES ({});", step.version)
                     .c_str())) {
            return fail(error);
        }
    }
    return run("COMMIT;") || fail(error);
}

std::unique_lock<std::recursive_mutex> SqliteStore::Lock() {
    // A store call holds the lock for a few microseconds; a short spin mostly gets it without
    // the sleep and wake-up that a blocked thread pays, which cost more than the call itself
    // when many serving threads queue for the store.
    constexpr int kSpins = 200;
    for (int i = 0; i < kSpins; ++i) {
        if (mutex_.try_lock()) {
            return std::unique_lock<std::recursive_mutex>(mutex_, std::adopt_lock);
        }
        std::this_thread::yield();
    }
    return std::unique_lock<std::recursive_mutex>(mutex_);
}

sqlite3_stmt* SqliteStore::Prepared(const char* sql) {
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

bool SqliteStore::Execute(const char* sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        engine::log::Error(
            fmt::format("store: {} failed: {}", sql, message != nullptr ? message : "?"));
        sqlite3_free(message);
        return false;
    }
    return true;
}

std::optional<Store::Player> SqliteStore::Identify(std::string_view token,
                                                   std::int64_t nowSeconds) {
    const std::string key = TokenKey(token);
    if (const auto known = known_.Find(key)) {
        return Player{*known, false};
    }
    const auto lock = Lock();
    {
        Statement find(Prepared("SELECT id FROM players WHERE token_key = ?1"));
        if (!find.Ok()) {
            return std::nullopt;
        }
        find.Bind(1, std::string_view(key));
        if (find.Step() == SQLITE_ROW) {
            const std::int64_t id = sqlite3_column_int64(find.get(), 0);
            RememberWhenStored(key, id);
            return Player{id, false};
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
    const std::int64_t id = sqlite3_last_insert_rowid(db_);
    RememberWhenStored(key, id);
    return Player{id, true};
}

void SqliteStore::RememberWhenStored(const std::string& key, std::int64_t id) {
    if (sqlite3_get_autocommit(db_)) {
        known_.Remember(key, id);
    } else {
        unconfirmed_.emplace_back(key, id);
    }
}

bool SqliteStore::InOneTransaction(const std::function<void()>& work) {
    const auto lock = Lock();
    if (!sqlite3_get_autocommit(db_)) {
        // Already inside a group of this thread: the outer one commits.
        work();
        return true;
    }
    if (!Execute("BEGIN;")) {
        work();
        return true;  // each call committed on its own
    }
    work();
    auto seen = std::move(unconfirmed_);
    unconfirmed_.clear();
    if (sqlite3_get_autocommit(db_)) {
        // A failing statement rolled the group back; the calls after it committed on their own,
        // but which of them wrote what is not known any more.
        engine::log::Error("store: a group of calls was rolled back");
        return false;
    }
    if (!Execute("COMMIT;")) {
        Execute("ROLLBACK;");
        return false;
    }
    for (const auto& [key, id] : seen) {
        known_.Remember(key, id);
    }
    return true;
}

std::optional<Account> SqliteStore::LoadAccount(std::int64_t playerId) {
    static const std::string sql =
        fmt::format("SELECT {} FROM players WHERE id = ?1", kAccountColumns);
    const auto lock = Lock();
    Statement select(Prepared(sql.c_str()));
    if (!select.Ok()) {
        return std::nullopt;
    }
    select.Bind(1, playerId);
    if (select.Step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return ReadAccount(select.get());
}

std::optional<Account> SqliteStore::SyncAccount(std::int64_t playerId,
                                                const AccountReport& report) {
    static const std::string sql = fmt::format(
        "UPDATE players SET money_balance = COALESCE(?2, money_balance), cash_balance = ?3, "
        "spin_balance = COALESCE(?4, spin_balance), max_cash = COALESCE(?5, max_cash), "
        "synced_at = ?6 WHERE id = ?1 RETURNING {}",
        kAccountColumns);
    const auto lock = Lock();
    Statement update(Prepared(sql.c_str()));
    if (!update.Ok()) {
        return std::nullopt;
    }
    update.Bind(1, playerId);
    update.Bind(2, report.moneyBalance);
    update.Bind(3, report.cashBalance);
    update.Bind(4, report.spinBalance);
    update.Bind(5, report.maxCash);
    update.Bind(6, report.syncedAt);
    if (update.Step() != SQLITE_ROW) {
        return std::nullopt;
    }
    return ReadAccount(update.get());
}

bool SqliteStore::SaveCoinBalance(std::int64_t playerId, std::int64_t coins) {
    const auto lock = Lock();
    Statement update(Prepared("UPDATE players SET coin_balance = ?2 WHERE id = ?1"));
    if (!update.Ok()) {
        return false;
    }
    update.Bind(1, playerId);
    update.Bind(2, coins);
    return update.Step() == SQLITE_DONE && sqlite3_changes(db_) == 1;
}

bool SqliteStore::AddRedeemRequest(std::int64_t playerId, const RedeemRequest& request,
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

std::int64_t SqliteStore::Count(const char* sql, std::optional<std::int64_t> id) {
    Statement count(Prepared(sql));
    if (!count.Ok()) {
        return 0;
    }
    if (id) {
        count.Bind(1, *id);
    }
    return count.Step() == SQLITE_ROW ? sqlite3_column_int64(count.get(), 0) : 0;
}

std::int64_t SqliteStore::RedeemRequestCount(std::int64_t playerId) {
    const auto lock = Lock();
    return Count("SELECT COUNT(*) FROM redeem_requests WHERE player_id = ?1", playerId);
}

std::int64_t SqliteStore::PlayerCount() {
    const auto lock = Lock();
    return Count("SELECT COUNT(*) FROM players", std::nullopt);
}

int SqliteStore::HeldVersion() {
    return static_cast<int>(
        Count("SELECT COALESCE(MAX(version), 0) FROM schema_migrations", std::nullopt));
}

int SqliteStore::SchemaVersion() {
    const auto lock = Lock();
    return HeldVersion();
}

}  // namespace
}  // namespace server
