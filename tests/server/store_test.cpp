/*
 * Holds the SQLite and the PostgreSQL store to the same behaviour by running each test once per
 * engine. The fixture gives every test fresh storage, a new file or a new schema, and opens store_
 * on it; tests then call the store directly or through server::Api. Second() stands for another
 * server on the same data, and Raw() reaches the storage behind the store's back. The tests cover
 * player identity, partial syncs, migrations, grouped calls, lost connections and two callers
 * racing each other.
 */
#include "server/core/store.hpp"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <unistd.h>

#include <atomic>
#include <barrier>
#include <cstdlib>
#include <memory>
#include <optional>
#include <pqxx/pqxx>
#include <string>
#include <thread>
#include <vector>

#include "server/core/api.hpp"
#include "tests/support/manual_time.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

enum class Engine { kSqlite, kPostgres };

// A fixed time, so that syncedAt can be compared exactly.
constexpr std::int64_t kNowSeconds = 1797978019;

// One store of each engine on storage of its own: an SQLite file in a fresh folder, or a fresh
// schema of the PostgreSQL database named by WUMBLE_TEST_POSTGRES (./test starts one with
// scripts/local-postgres). Without that variable the PostgreSQL cases are skipped.
class StoreTest : public ::testing::TestWithParam<Engine> {
  protected:
    // Prepares the storage first and opens the store last, since location_ must already point at
    // an existing schema or folder.
    void SetUp() override {
        if (GetParam() == Engine::kPostgres) {
            const char* url = std::getenv("WUMBLE_TEST_POSTGRES");
            if (url == nullptr || *url == '\0') {
                GTEST_SKIP() << "WUMBLE_TEST_POSTGRES is not set";
            }
            baseUrl_ = url;
            // The process id separates test runs and the counter separates tests within one run,
            // giving names such as store_test_4711_3.
            static std::atomic<int> counter{0};
            schema_ = "store_test_" + std::to_string(getpid()) + "_" + std::to_string(++counter);
            Raw("CREATE SCHEMA " + schema_);
            // The search path, with its equals sign escaped, puts the store's tables in this
            // test's schema. The application name lets a test find exactly this schema's
            // connections on the server.
            location_ = baseUrl_ + (baseUrl_.find('?') == std::string::npos ? "?" : "&") +
                        "options=-csearch_path%3D" + schema_ + "&application_name=" + schema_;
        } else {
            ASSERT_TRUE(dir_.Ok());
            location_ = (dir_.path() / "server.sqlite3").string();
        }
        store_ = Open();
        ASSERT_TRUE(store_);
    }

    // GoogleTest also calls this after a skipped or failed SetUp. An empty schema_ means there is
    // no schema to drop, as with SQLite.
    void TearDown() override {
        store_.reset();
        if (!schema_.empty()) {
            Raw("DROP SCHEMA " + schema_ + " CASCADE");
        }
    }

    // Without errorOut a failed open fails the test. A caller that passes it expects a failure and
    // gets null back along with the message.
    std::unique_ptr<server::Store> Open(std::string* errorOut = nullptr) {
        std::string error;
        auto store = GetParam() == Engine::kPostgres ? server::Store::OpenPostgres(location_, error)
                                                     : server::Store::Open(location_, error);
        EXPECT_TRUE(store || errorOut != nullptr) << error;
        if (errorOut != nullptr) {
            *errorOut = error;
        }
        return store;
    }

    // A second store on the same data, as a second server process has it. The SQLite engine
    // has one owning process, so its second store is the first.
    server::Store& Second() {
        if (GetParam() == Engine::kSqlite) {
            return *store_;
        }
        // Opened on first use and then kept. This is not guarded against concurrent calls, so
        // tests call it before they start threads that race.
        if (!second_) {
            second_ = Open();
        }
        return *second_;
    }

    // A statement on the engine's storage, past the store (whose SQLite file must be closed).
    void Raw(const std::string& sql) {
        if (GetParam() == Engine::kPostgres) {
            pqxx::connection connection(baseUrl_);
            pqxx::work tx(connection);
            // The plain URL carries no search path, so it is set here for this one transaction.
            // CREATE SCHEMA and DROP SCHEMA name their schema themselves and do not need it.
            if (!schema_.empty() && sql.rfind("CREATE SCHEMA", 0) != 0 &&
                sql.rfind("DROP SCHEMA", 0) != 0) {
                tx.exec("SET LOCAL search_path TO " + schema_);
            }
            tx.exec(sql);
            tx.commit();
            return;
        }
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(location_.c_str(), &db), SQLITE_OK);
        char* message = nullptr;
        const int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        EXPECT_EQ(rc, SQLITE_OK) << (message != nullptr ? message : "");
        // SQLite allocates the message and the caller frees it; freeing null is harmless when
        // there was no error.
        sqlite3_free(message);
        sqlite3_close(db);
    }

    // Members are destroyed in reverse order, so the folder outlives the stores declared below it.
    wumble::test::TempDir dir_{"wumble-store-test"};
    std::string baseUrl_;
    // Stays empty for SQLite.
    std::string schema_;
    std::string location_;
    std::unique_ptr<server::Store> store_;
    std::unique_ptr<server::Store> second_;
};

TEST_P(StoreTest, ATokenIsOnePlayerFromItsFirstSight) {
    const auto a = store_->Identify("token-a", kNowSeconds);
    const auto b = store_->Identify("token-b", kNowSeconds);
    // The later time and the other store must make no difference: the token alone decides who the
    // player is.
    const auto againA = Second().Identify("token-a", kNowSeconds + 5);
    ASSERT_TRUE(a && b && againA);
    EXPECT_TRUE(a->created);
    EXPECT_TRUE(b->created);
    EXPECT_FALSE(againA->created);
    EXPECT_EQ(againA->id, a->id);
    EXPECT_NE(a->id, b->id);
    EXPECT_EQ(store_->PlayerCount(), 2);
    const auto fresh = store_->LoadAccount(a->id);
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->moneyBalance, 0);
    // A player that has never synced has time 0.
    EXPECT_EQ(fresh->syncedAt, 0);
}

// Both sides identify the same tokens in the same order, so they often meet on one token. With
// SQLite both use the same store object, which tests its use from two threads.
TEST_P(StoreTest, TwoFirstRequestsOfOneTokenAtOnceMakeOnePlayer) {
    constexpr int kTokens = 20;
    // Sized in advance, so each thread writes only to the elements of its own vector.
    std::vector<std::optional<server::Store::Player>> first(kTokens);
    std::vector<std::optional<server::Store::Player>> second(kTokens);
    server::Store& other = Second();
    std::thread left([&] {
        for (int i = 0; i < kTokens; ++i) {
            first[i] = store_->Identify("race-" + std::to_string(i), kNowSeconds);
        }
    });
    for (int i = 0; i < kTokens; ++i) {
        second[i] = other.Identify("race-" + std::to_string(i), kNowSeconds);
    }
    left.join();
    for (int i = 0; i < kTokens; ++i) {
        ASSERT_TRUE(first[i] && second[i]) << i;
        EXPECT_EQ(first[i]->id, second[i]->id) << i;
        // Exactly one of the two calls may claim to have created the player; both or neither would
        // be wrong.
        EXPECT_NE(first[i]->created, second[i]->created) << i;
    }
    EXPECT_EQ(store_->PlayerCount(), kTokens);
}

// In both initialisers the order is money, cash, spin, max; the report then ends with the sync
// time, while the account has the coins before it.
struct SyncCase {
    const char* name;
    server::AccountReport report;
    server::Account expected;  // from a stored account of money 7, cash 1.5, spin 3, max 40
};

TEST_P(StoreTest, ASyncReplacesTheReportedBalancesAndKeepsTheRest) {
    // A missing value keeps what is stored, while zero and negative numbers are real values. "cash
    // only" turns 1.5 into 0.0 and leaves 7, 3 and 40 alone; "money and max" stores -5 and 0. The
    // 9 coins are not part of a report and survive every case.
    const std::vector<SyncCase> cases = {
        {"every balance",
         {11, 2.25, 4, 50, kNowSeconds + 1},
         {11, 2.25, 4, 50, 9, kNowSeconds + 1}},
        {"cash only",
         {std::nullopt, 0.0, std::nullopt, std::nullopt, kNowSeconds + 2},
         {7, 0.0, 3, 40, 9, kNowSeconds + 2}},
        {"money and max",
         {-5, 1.5, std::nullopt, 0, kNowSeconds + 3},
         {-5, 1.5, 3, 0, 9, kNowSeconds + 3}},
    };
    for (const SyncCase& c : cases) {
        // The case name is part of the token, so each case starts with a player of its own.
        const auto player = store_->Identify(std::string("sync-") + c.name, kNowSeconds);
        ASSERT_TRUE(player);
        ASSERT_TRUE(store_->SyncAccount(player->id, {7, 1.5, 3, 40, kNowSeconds}));
        ASSERT_TRUE(store_->SaveCoinBalance(player->id, 9));
        const auto answered = store_->SyncAccount(player->id, c.report);
        const auto loaded = Second().LoadAccount(player->id);
        ASSERT_TRUE(answered && loaded) << c.name;
        // The account returned by the sync and the one read back through the second store must
        // agree with the same expectation.
        for (const server::Account* account : {&*answered, &*loaded}) {
            EXPECT_EQ(account->moneyBalance, c.expected.moneyBalance) << c.name;
            EXPECT_DOUBLE_EQ(account->cashBalance, c.expected.cashBalance) << c.name;
            EXPECT_EQ(account->spinBalance, c.expected.spinBalance) << c.name;
            EXPECT_EQ(account->maxCash, c.expected.maxCash) << c.name;
            EXPECT_EQ(account->coinBalance, c.expected.coinBalance) << c.name;
            EXPECT_EQ(account->syncedAt, c.expected.syncedAt) << c.name;
        }
    }
}

TEST_P(StoreTest, AnUnknownPlayerIsRefusedAndPlayersStayApart) {
    const auto a = store_->Identify("apart-a", kNowSeconds);
    const auto b = store_->Identify("apart-b", kNowSeconds);
    ASSERT_TRUE(a && b);
    // The storage is fresh and holds only these two players, so an id this far above both belongs
    // to nobody.
    const std::int64_t unknown = std::max(a->id, b->id) + 1000;
    EXPECT_FALSE(store_->LoadAccount(unknown));
    EXPECT_FALSE(store_->SyncAccount(unknown, {1, 1.0, 1, 1, kNowSeconds}));
    EXPECT_FALSE(store_->SaveCoinBalance(unknown, 5));

    // The same request made twice counts as two, and only for player a.
    ASSERT_TRUE(store_->AddRedeemRequest(a->id, {"a@x.y", 1.0, 2.0}, kNowSeconds));
    ASSERT_TRUE(Second().AddRedeemRequest(a->id, {"a@x.y", 1.0, 2.0}, kNowSeconds));
    ASSERT_TRUE(store_->SaveCoinBalance(b->id, 77));
    EXPECT_EQ(store_->RedeemRequestCount(a->id), 2);
    EXPECT_EQ(store_->RedeemRequestCount(b->id), 0);
    EXPECT_EQ(store_->LoadAccount(a->id)->coinBalance, 0);
    EXPECT_EQ(store_->LoadAccount(b->id)->coinBalance, 77);
}

TEST_P(StoreTest, TheSchemaIsMigratedOnceAndANewerOneIsRefused) {
    // The last migration in the list is taken as the newest version, so this test needs no change
    // when one is added.
    const int newest = server::SchemaMigrations().back().version;
    EXPECT_EQ(store_->SchemaVersion(), newest);
    const auto player = store_->Identify("kept", kNowSeconds);
    ASSERT_TRUE(player);
    ASSERT_TRUE(store_->SaveCoinBalance(player->id, 123));
    // The store is closed before the data is opened again, because an SQLite file has one owning
    // process and store.
    store_.reset();

    auto reopened = Open();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->SchemaVersion(), newest);
    EXPECT_EQ(reopened->PlayerCount(), 1);
    EXPECT_EQ(reopened->LoadAccount(player->id)->coinBalance, 123);
    reopened.reset();

    // Pretends that a later program has migrated the data, by recording a version one above the
    // newest known here.
    Raw("INSERT INTO schema_migrations (version) VALUES (" + std::to_string(newest + 1) + ")");
    std::string error;
    // Passing the error string keeps the expected failure from failing the test inside Open.
    EXPECT_FALSE(Open(&error));
    EXPECT_NE(error.find("newer"), std::string::npos) << error;
}

// Two servers answer syncs of one player at the same moment, one reporting only its money, the
// other only its spins: after every round both reports are in the store.
TEST_P(StoreTest, TwoSyncsOfOnePlayerAtOnceLoseNeitherUpdate) {
    wumble::test::ManualClock clock(kNowSeconds * 1000);
    server::Api first(*store_);
    server::Api second(Second());
    const std::string cookie = "auth_token=both-servers";
    // Creates the player before the race, so the rounds test only updates. Identify below uses the
    // cookie's token and so finds the same player.
    ASSERT_EQ(first.Handle("/a/zint/orchel/account/sync", cookie, R"({"cash_balance":1.0})").status,
              200);
    const auto player = store_->Identify("both-servers", kNowSeconds);
    ASSERT_TRUE(player);
    constexpr int kRounds = 150;
    // Three meetings a round: start together, both answered, check finished. Without the last one
    // the other thread could already be storing the next value while this one is read.
    std::barrier step(2);
    // Atomic because both threads may count a failure; lostRounds is written by the checking
    // thread alone.
    std::atomic<int> failures{0};
    int lostRounds = 0;
    const auto run = [&](server::Api& api, const char* field, bool checks) {
        for (int i = 1; i <= kRounds; ++i) {
            const std::string body =
                std::string(R"({"cash_balance":1.0,")") + field + "\":" + std::to_string(i) + "}";
            step.arrive_and_wait();
            // A failure is counted and the loop goes on, because a thread that left early would
            // keep the other waiting at the barrier forever.
            if (api.Handle("/a/zint/orchel/account/sync", cookie, body).status != 200) {
                ++failures;
            }
            step.arrive_and_wait();
            if (checks) {
                const auto account = store_->LoadAccount(player->id);
                // After round 7 both balances must be 7. A spin balance of 6 would mean that the
                // money sync wrote back an old row over the other report.
                if (!account || account->moneyBalance != i || account->spinBalance != i) {
                    ++lostRounds;
                }
            }
            step.arrive_and_wait();
        }
    };
    std::thread money([&] { run(first, "money_balance", true); });
    std::thread spin([&] { run(second, "spin_balance", false); });
    money.join();
    spin.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(lostRounds, 0) << "of " << kRounds << " rounds";
}

// Calls made in one group are stored together: after the group the reopened store holds every
// one of them (an SQLite group left open would be rolled back when the store closes).
TEST_P(StoreTest, CallsInOneGroupAreStoredWhenItEnds) {
    constexpr int kPlayers = 30;
    std::vector<std::int64_t> ids;
    // A failed ASSERT in here leaves only the lambda, not the test; the size check on ids below
    // then catches the missing players.
    const bool stored = store_->InOneTransaction([&] {
        for (int i = 0; i < kPlayers; ++i) {
            const auto player = store_->Identify("group-" + std::to_string(i), kNowSeconds);
            ASSERT_TRUE(player);
            // The values follow the index, so player 4 has money 4 and spins 5, and mixed-up rows
            // would show.
            ASSERT_TRUE(store_->SyncAccount(player->id, {i, 0.5, i + 1, 9, kNowSeconds}));
            ids.push_back(player->id);
        }
    });
    EXPECT_TRUE(stored);
    ASSERT_EQ(ids.size(), static_cast<std::size_t>(kPlayers));
    // Closing first makes the checks below read what was really stored, not what an open
    // transaction can see.
    store_.reset();
    auto reopened = Open();
    ASSERT_TRUE(reopened);
    EXPECT_EQ(reopened->PlayerCount(), kPlayers);
    for (int i = 0; i < kPlayers; ++i) {
        const auto account = reopened->LoadAccount(ids[static_cast<std::size_t>(i)]);
        ASSERT_TRUE(account) << i;
        EXPECT_EQ(account->moneyBalance, i);
        EXPECT_EQ(account->spinBalance, i + 1);
        // A known token is the same player again, from the reopened store too.
        const auto again = reopened->Identify("group-" + std::to_string(i), kNowSeconds);
        ASSERT_TRUE(again);
        EXPECT_FALSE(again->created);
        EXPECT_EQ(again->id, ids[static_cast<std::size_t>(i)]);
    }
}

// The database ends every connection of the store (a restart, an administrator): the next
// calls are made again on new connections instead of failing.
TEST_P(StoreTest, CallsAfterTheDatabaseDroppedItsConnectionsSucceed) {
    if (GetParam() != Engine::kPostgres) {
        GTEST_SKIP() << "the SQLite engine has no connection to lose";
    }
    const auto player = store_->Identify("dropped", kNowSeconds);
    ASSERT_TRUE(player);
    ASSERT_TRUE(store_->SyncAccount(player->id, {1, 1.0, 1, 1, kNowSeconds}));
    std::vector<std::thread> callers;
    for (int i = 0; i < 4; ++i) {  // several connections in the pool
        callers.emplace_back([&] { EXPECT_TRUE(store_->LoadAccount(player->id)); });
    }
    for (std::thread& caller : callers) {
        caller.join();
    }
    // Raw connects through the plain URL, which lacks this application name, so the statement does
    // not pick its own connection.
    Raw("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE application_name = '" +
        schema_ + "'");
    // The first call to find its connection gone. The new values, 2 in place of 1, prove that the
    // sync was stored and not merely answered.
    EXPECT_TRUE(store_->SyncAccount(player->id, {2, 1.0, 2, 2, kNowSeconds}));
    const auto account = store_->LoadAccount(player->id);
    ASSERT_TRUE(account);
    EXPECT_EQ(account->moneyBalance, 2);
    EXPECT_EQ(store_->PlayerCount(), 1);
}

// Each test appears once per engine, with a name ending in /Sqlite or /Postgres.
INSTANTIATE_TEST_SUITE_P(Engines, StoreTest, ::testing::Values(Engine::kSqlite, Engine::kPostgres),
                         [](const ::testing::TestParamInfo<Engine>& engine) {
                             return engine.param == Engine::kSqlite ? "Sqlite" : "Postgres";
                         });

}  // namespace
