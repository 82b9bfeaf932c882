// The store's PostgreSQL engine: a small pool of connections, each call on one of them. Every
// call's writes are one statement, run without BEGIN and COMMIT around it (each a round trip of
// its own), so a sync of a known player is one round trip: its id is remembered from its first
// lookup. Several server processes share a database; the row lock of an UPDATE orders their
// writes to one player.
#include <spdlog/fmt/fmt.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>
#include <vector>

#include "engine/log/log.hpp"
#include "server/core/known_players.hpp"
#include "server/core/store.hpp"

namespace server {
namespace {

// Taken while the schema is migrated, so that processes starting together apply each step once.
constexpr std::int64_t kMigrationLock = 0x77756d626c65;  // "wumble"

constexpr const char* kAccountColumns =
    "money_balance, cash_balance, spin_balance, max_cash, coin_balance, synced_at";

// Every statement by name; each connection prepares them all when it opens.
struct NamedStatement {
    const char* name;
    std::string sql;
};
const std::vector<NamedStatement>& Statements() {
    static const std::vector<NamedStatement> statements = {
        {"find_player", "SELECT id FROM players WHERE token_key = $1"},
        {"add_player",
         "INSERT INTO players (token_key, created_at) VALUES ($1, $2) ON CONFLICT (token_key) DO "
         "NOTHING RETURNING id"},
        {"load_account", fmt::format("SELECT {} FROM players WHERE id = $1", kAccountColumns)},
        {"sync_account",
         fmt::format("UPDATE players SET money_balance = COALESCE($2::integer, money_balance), "
                     "cash_balance = $3, spin_balance = COALESCE($4::integer, spin_balance), "
                     "max_cash = COALESCE($5::integer, max_cash), synced_at = $6 WHERE id = $1 "
                     "RETURNING {}",
                     kAccountColumns)},
        {"save_coins", "UPDATE players SET coin_balance = $2 WHERE id = $1"},
        {"add_redeem",
         "INSERT INTO redeem_requests (player_id, account_name, dollar_value, cash_balance, "
         "created_at) VALUES ($1, $2, $3, $4, $5)"},
        {"count_redeems", "SELECT COUNT(*) FROM redeem_requests WHERE player_id = $1"},
        {"count_players", "SELECT COUNT(*) FROM players"},
        {"schema_version", "SELECT COALESCE(MAX(version), 0) FROM schema_migrations"},
    };
    return statements;
}

Account ReadAccount(const pqxx::row& row) {
    Account account;
    account.moneyBalance = row[0].as<std::int32_t>();
    account.cashBalance = row[1].as<double>();
    account.spinBalance = row[2].as<std::int32_t>();
    account.maxCash = row[3].as<std::int32_t>();
    account.coinBalance = row[4].as<std::int64_t>();
    account.syncedAt = row[5].as<std::int64_t>();
    return account;
}

class PostgresStore final : public Store {
  public:
    PostgresStore(std::string url, unsigned connections)
        : url_(std::move(url)), maxConnections_(std::max(1u, connections)) {}

    // Opens the first connection and brings the schema to the newest version. False with
    // `error` set when the database cannot be reached, a step fails or the database holds a
    // version this server does not know.
    bool Start(std::string& error);

    std::optional<Player> Identify(std::string_view token, std::int64_t nowSeconds) override {
        const std::string key = TokenKey(token);
        if (const auto known = known_.Find(key)) {
            return Player{*known, false};
        }
        const auto player = Run<Player>("identify", kRetried, [&](Autocommit& tx) {
            if (const auto found = tx.exec_prepared("find_player", key); !found.empty()) {
                return Player{found[0][0].as<std::int64_t>(), false};
            }
            if (const auto added = tx.exec_prepared("add_player", key, nowSeconds);
                !added.empty()) {
                return Player{added[0][0].as<std::int64_t>(), true};
            }
            // Another process added the same token between the two statements.
            return Player{tx.exec_prepared1("find_player", key)[0].as<std::int64_t>(), false};
        });
        if (player) {
            known_.Remember(key, player->id);
        }
        return player;
    }

    std::optional<Account> LoadAccount(std::int64_t playerId) override {
        return Run<std::optional<Account>>(
                   "load account", kRetried,
                   [&](Autocommit& tx) {
                       const auto rows = tx.exec_prepared("load_account", playerId);
                       return rows.empty() ? std::nullopt
                                           : std::optional<Account>(ReadAccount(rows[0]));
                   })
            .value_or(std::nullopt);
    }

    std::optional<Account> SyncAccount(std::int64_t playerId,
                                       const AccountReport& report) override {
        return Run<std::optional<Account>>(
                   "sync account", kRetried,
                   [&](Autocommit& tx) {
                       const auto rows = tx.exec_prepared(
                           "sync_account", playerId, report.moneyBalance, report.cashBalance,
                           report.spinBalance, report.maxCash, report.syncedAt);
                       return rows.empty() ? std::nullopt
                                           : std::optional<Account>(ReadAccount(rows[0]));
                   })
            .value_or(std::nullopt);
    }

    bool SaveCoinBalance(std::int64_t playerId, std::int64_t coins) override {
        return Run<bool>(
                   "save coins", kRetried,
                   [&](Autocommit& tx) {
                       return tx.exec_prepared("save_coins", playerId, coins).affected_rows() == 1;
                   })
            .value_or(false);
    }

    bool AddRedeemRequest(std::int64_t playerId, const RedeemRequest& request,
                          std::int64_t nowSeconds) override {
        // Not retried: a connection lost after the row was added would add it twice.
        return Run<bool>("add redeem request", kOnce,
                         [&](Autocommit& tx) {
                             tx.exec_prepared("add_redeem", playerId, request.accountName,
                                              request.dollarValue, request.cashBalance, nowSeconds);
                             return true;
                         })
            .value_or(false);
    }

    std::int64_t RedeemRequestCount(std::int64_t playerId) override {
        return Run<std::int64_t>(
                   "count redeem requests", kRetried,
                   [&](Autocommit& tx) {
                       return tx.exec_prepared1("count_redeems", playerId)[0].as<std::int64_t>();
                   })
            .value_or(0);
    }

    std::int64_t PlayerCount() override {
        return Run<std::int64_t>(
                   "count players", kRetried,
                   [&](Autocommit& tx) {
                       return tx.exec_prepared1("count_players")[0].as<std::int64_t>();
                   })
            .value_or(0);
    }

    int SchemaVersion() override {
        return Run<int>(
                   "schema version", kRetried,
                   [&](Autocommit& tx) { return tx.exec_prepared1("schema_version")[0].as<int>(); })
            .value_or(0);
    }

    [[nodiscard]] Parallelism BestParallelism() const override {
        return {static_cast<unsigned>(maxConnections_), 1};
    }
    bool InOneTransaction(const std::function<void()>& work) override {
        work();
        return true;
    }

  private:
    // A call's statements, each committed on its own: the engine's calls write with one
    // statement each, and a lookup needs no transaction around it.
    using Autocommit = pqxx::nontransaction;
    // Whether a call that failed on a lost connection is made again on a new one: only calls
    // that may run twice (a connection can be lost after the database applied the statement).
    enum Retry : bool { kOnce = false, kRetried = true };

    std::unique_ptr<pqxx::connection> Connect() {
        auto connection = std::make_unique<pqxx::connection>(url_);
        for (const NamedStatement& statement : Statements()) {
            connection->prepare(statement.name, statement.sql);
        }
        return connection;
    }

    // A connection of the pool for one call: an idle one, a new one while the pool has room,
    // or the next one another call gives back.
    std::unique_ptr<pqxx::connection> Acquire() {
        std::unique_lock lock(mutex_);
        returned_.wait(lock, [&] { return !idle_.empty() || open_ < maxConnections_; });
        if (!idle_.empty()) {
            auto connection = std::move(idle_.back());
            idle_.pop_back();
            return connection;
        }
        ++open_;
        lock.unlock();
        try {
            return Connect();
        } catch (...) {
            Release(nullptr);
            throw;
        }
    }

    // Gives a connection back; nothing (a broken one, dropped) frees its place.
    void Release(std::unique_ptr<pqxx::connection> connection) {
        {
            std::lock_guard lock(mutex_);
            if (connection && connection->is_open()) {
                idle_.push_back(std::move(connection));
            } else {
                --open_;
            }
        }
        returned_.notify_one();
    }

    // Closes the idle connections: what broke one (the database restarted, or ended its
    // sessions) has most likely broken them all.
    void DropIdle() {
        std::vector<std::unique_ptr<pqxx::connection>> dropped;
        {
            std::lock_guard lock(mutex_);
            open_ -= idle_.size();
            dropped.swap(idle_);
        }
        returned_.notify_all();
    }

    // `body` on a connection of the pool. Nothing, and a log line naming `what`, when the
    // database fails. A connection that broke is dropped (the next call opens a new one), and
    // a call that may run twice is made once more on a new connection, so a database that
    // restarted, or ended the pool's sessions, costs one failed attempt instead of one failed
    // call per pooled connection.
    template <typename T, typename Body>
    std::optional<T> Run(const char* what, Retry retry, Body&& body) {
        const int attempts = retry == kRetried ? 2 : 1;
        for (int attempt = 1; attempt <= attempts; ++attempt) {
            std::unique_ptr<pqxx::connection> connection;
            try {
                connection = Acquire();
                std::optional<T> out;
                {
                    Autocommit tx(*connection);
                    out.emplace(body(tx));
                    tx.commit();
                }
                Release(std::move(connection));
                return out;
            } catch (const pqxx::broken_connection& broken) {
                engine::log::Error(fmt::format("store: {}: connection lost{}: {}", what,
                                               attempt < attempts ? ", trying a new one" : "",
                                               broken.what()));
                if (connection) {
                    connection.reset();
                    Release(nullptr);
                }
                DropIdle();
            } catch (const std::exception& failure) {
                engine::log::Error(fmt::format("store: {} failed: {}", what, failure.what()));
                if (connection) {
                    Release(std::move(connection));
                }
                return std::nullopt;
            }
        }
        return std::nullopt;
    }

    std::string url_;
    std::size_t maxConnections_;
    KnownPlayers known_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<std::unique_ptr<pqxx::connection>> idle_;
    std::size_t open_ = 0;  // idle and in use
};

bool PostgresStore::Start(std::string& error) {
    try {
        pqxx::connection connection(url_);
        pqxx::work tx(connection);
        tx.exec(fmt::format("SELECT pg_advisory_xact_lock({})", kMigrationLock));
        tx.exec("CREATE TABLE IF NOT EXISTS schema_migrations (version INTEGER PRIMARY KEY)");
        const int held =
            tx.exec1("SELECT COALESCE(MAX(version), 0) FROM schema_migrations")[0].as<int>();
        const int newest = SchemaMigrations().back().version;
        if (held > newest) {
            error =
                fmt::format("store schema version {} is newer than this server's {}", held, newest);
            return false;
        }
        for (const SchemaMigration& step : SchemaMigrations()) {
            if (step.version > held) {
                tx.exec(step.postgres);
                tx.exec(fmt::format("INSERT INTO schema_migrations (version) VALUES ({})",
                                    step.version));
            }
        }
        tx.commit();
    } catch (const std::exception& failure) {
        error = std::string("store database: ") + failure.what();
        return false;
    }
    try {
        ++open_;
        Release(Connect());
    } catch (const std::exception& failure) {
        error = std::string("store database: ") + failure.what();
        return false;
    }
    return true;
}

}  // namespace

std::unique_ptr<Store> Store::OpenPostgres(const std::string& url, std::string& error,
                                           unsigned connections) {
    auto store = std::make_unique<PostgresStore>(url, connections);
    if (!store->Start(error)) {
        return nullptr;
    }
    return store;
}

}  // namespace server
