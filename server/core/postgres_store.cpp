// The store's PostgreSQL engine: a small pool of connections, each call one transaction on one
// of them. Several server processes share a database; the row lock of an UPDATE orders their
// writes to one player.
#include <spdlog/fmt/fmt.h>

#include <condition_variable>
#include <mutex>
#include <pqxx/pqxx>
#include <vector>

#include "engine/log/log.hpp"
#include "server/core/store.hpp"

namespace server {
namespace {

// Connections one process keeps at most: more serving threads than this queue for one.
constexpr std::size_t kMaxConnections = 8;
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
    explicit PostgresStore(std::string url) : url_(std::move(url)) {}

    // Opens the first connection and brings the schema to the newest version. False with
    // `error` set when the database cannot be reached, a step fails or the database holds a
    // version this server does not know.
    bool Start(std::string& error);

    std::optional<Player> Identify(std::string_view token, std::int64_t nowSeconds) override {
        const std::string key = TokenKey(token);
        return Run<Player>("identify", [&](pqxx::work& tx) {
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
    }

    std::optional<Account> LoadAccount(std::int64_t playerId) override {
        return Run<std::optional<Account>>(
                   "load account",
                   [&](pqxx::work& tx) {
                       const auto rows = tx.exec_prepared("load_account", playerId);
                       return rows.empty() ? std::nullopt
                                           : std::optional<Account>(ReadAccount(rows[0]));
                   })
            .value_or(std::nullopt);
    }

    std::optional<Account> SyncAccount(std::int64_t playerId,
                                       const AccountReport& report) override {
        return Run<std::optional<Account>>(
                   "sync account",
                   [&](pqxx::work& tx) {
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
                   "save coins",
                   [&](pqxx::work& tx) {
                       return tx.exec_prepared("save_coins", playerId, coins).affected_rows() == 1;
                   })
            .value_or(false);
    }

    bool AddRedeemRequest(std::int64_t playerId, const RedeemRequest& request,
                          std::int64_t nowSeconds) override {
        return Run<bool>("add redeem request",
                         [&](pqxx::work& tx) {
                             tx.exec_prepared("add_redeem", playerId, request.accountName,
                                              request.dollarValue, request.cashBalance, nowSeconds);
                             return true;
                         })
            .value_or(false);
    }

    std::int64_t RedeemRequestCount(std::int64_t playerId) override {
        return Run<std::int64_t>(
                   "count redeem requests",
                   [&](pqxx::work& tx) {
                       return tx.exec_prepared1("count_redeems", playerId)[0].as<std::int64_t>();
                   })
            .value_or(0);
    }

    std::int64_t PlayerCount() override {
        return Run<std::int64_t>(
                   "count players",
                   [&](pqxx::work& tx) {
                       return tx.exec_prepared1("count_players")[0].as<std::int64_t>();
                   })
            .value_or(0);
    }

    int SchemaVersion() override {
        return Run<int>(
                   "schema version",
                   [&](pqxx::work& tx) { return tx.exec_prepared1("schema_version")[0].as<int>(); })
            .value_or(0);
    }

  private:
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
        returned_.wait(lock, [&] { return !idle_.empty() || open_ < kMaxConnections; });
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

    // `body` in one transaction, committed when it returns. Nothing, and a log line naming
    // `what`, when the database fails; a connection that broke is dropped, and the next call
    // opens a new one.
    template <typename T, typename Body>
    std::optional<T> Run(const char* what, Body&& body) {
        std::unique_ptr<pqxx::connection> connection;
        try {
            connection = Acquire();
            std::optional<T> out;
            {
                pqxx::work tx(*connection);
                out.emplace(body(tx));
                tx.commit();
            }
            Release(std::move(connection));
            return out;
        } catch (const pqxx::broken_connection& broken) {
            engine::log::Error(fmt::format("store: {}: connection lost: {}", what, broken.what()));
            if (connection) {
                connection.reset();
                Release(nullptr);
            }
        } catch (const std::exception& failure) {
            engine::log::Error(fmt::format("store: {} failed: {}", what, failure.what()));
            if (connection) {
                Release(std::move(connection));
            }
        }
        return std::nullopt;
    }

    std::string url_;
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

std::unique_ptr<Store> Store::OpenPostgres(const std::string& url, std::string& error) {
    auto store = std::make_unique<PostgresStore>(url);
    if (!store->Start(error)) {
        return nullptr;
    }
    return store;
}

}  // namespace server
