/*
 * Drives the server's request handler directly, with no network between: each request is a path, a
 * cookie and a body, and the answer is a status with a JSON envelope. The fixture puts a hand-set
 * clock, an in-memory store and the handler together, and its Call helper checks the status and
 * parses the envelope. Tests look at the answer and then often at the store itself, to see what
 * was kept or left alone. Within a test the calls share one store, so earlier requests shape later
 * answers. Some tests put a new handler with other settings on the same store.
 */
#include "server/core/api.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "server/core/store.hpp"
#include "tests/support/manual_time.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

using server::Json;

constexpr std::int64_t kNowMs = 1797978019123;  // 2026-12-22 UTC
// Integer division drops the milliseconds: 1797978019123 becomes 1797978019.
constexpr std::int64_t kNowSeconds = kNowMs / 1000;

class ApiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The manual clock comes first, so the store and the handler are built and used under the
        // fixed time.
        wallClock_.emplace(kNowMs);
        // A borrowed pointer into wallClock_. It must not be used after TearDown has reset the
        // clock.
        clock_ = &wallClock_->source();
        std::string error;
        store_ = server::Store::OpenInMemory(error);
        ASSERT_TRUE(store_) << error;
        api_ = std::make_unique<server::Api>(*store_);
    }
    void TearDown() override { wallClock_.reset(); }

    // The arguments come as path, body, cookie, while Handle takes path, cookie, body. All of them
    // are strings, so a mix-up would still compile. By default the caller is player-a and the
    // expected status is 200, which also covers errors told only in the envelope.
    Json Call(const std::string& path, const std::string& body,
              const std::string& cookie = "auth_token=player-a; organic=1", int status = 200) {
        const server::ApiResponse response = api_->Handle(path, cookie, body);
        EXPECT_EQ(response.status, status) << path << " " << body << " " << response.body;
        // With exceptions turned off, a body that does not parse gives a discarded value. That is
        // not an object, so the next check reports it with the body's text and nothing is thrown.
        const Json parsed = Json::parse(response.body, nullptr, false);
        EXPECT_TRUE(parsed.is_object()) << response.body;
        return parsed;
    }

    std::optional<wumble::test::ManualClock> wallClock_;
    engine::ManualClockSource* clock_ = nullptr;
    std::unique_ptr<server::Store> store_;
    // Declared after the store it works on, so it is destroyed before it.
    std::unique_ptr<server::Api> api_;
};

struct EndpointCase {
    const char* path;
    const char* body;
    // Only the presence of these members is checked, not their values. An empty list still
    // requires "data" to be an object.
    std::vector<const char*> dataKeys;
};

// Every path the game sends, with the body it sends and the members it reads from "data".
const std::vector<EndpointCase>& Endpoints() {
    // Built on the first call and shared afterwards. Paths stand both with and without a leading
    // slash, and both forms have to be answered. The resources/info entry must stay first, because
    // another test picks it by index.
    static const std::vector<EndpointCase> cases = {
        {"a/zint/orchel/resources/info",
         R"({"time_zone":"GMT+08:00","name":"bonus_center","version":3,"latest":true})",
         {"name", "version", "resources", "rule", "entrance"}},
        {"a/zint/trevan/system/current_time", R"({"time_zone":"GMT+08:00"})", {"timestamp"}},
        {"a/zint/game/system/current_time", R"({"time_zone":"GMT+08:00"})", {"timestamp"}},
        {"/a/zint/wumble/xtra/bonus_config",
         R"({"time_zone":"GMT+08:00"})",
         {"bonus_value", "bonus_cash", "user_amount"}},
        {"/a/zint/orchel/account/sync",
         R"({"time_zone":"GMT+08:00","money_balance":0,"cash_balance":1.5,"spin_balance":0,"max_cash":299})",
         {"cash_balance"}},
        {"/a/zint/plindar/account/xbonus",
         R"({"time_zone":"GMT+08:00","spin_balance":"2","delta":"1","tag":"spin_bonus"})",
         {}},
        {"/a/zint/orchel/bonus_center/frag_reward",
         R"({"time_zone":"GMT+08:00","reward_type":"watch_ad","bonus_group":3})",
         {"watch_ad", "daily_reward_num", "reward"}},
        {"a/zint/orchel/bonus_center/submit_redeem",
         R"({"time_zone":"GMT+08:00","account_name":"a@b.c","dollar_value":300.0,"cash_balance":12.0})",
         {}},
        {"a/zint/orchel/bonus_center/info",
         R"({"time_zone":"GMT+08:00","with_bubble":true,"bonus_group":3})",
         {"fragments", "bubble_list"}},
        {"a/zint/orchel/bonus_center/checkin",
         R"({"time_zone":"GMT+08:00","premalloc_id":1.0})",
         {"days", "reward"}},
        {"a/zint/orchel/bonus_center/task_reward",
         R"({"time_zone":"GMT+08:00","task_name":"daily_ad"})",
         {"reward", "task_info"}},
        {"a/zint/orchel/bonus_center/claim_gift",
         R"({"time_zone":"GMT+08:00","fragment_type":10,"bonus_group":3})",
         {"fragment"}},
        {"a/zint/orchel/bonus_center/claim_reward",
         R"({"time_zone":"GMT+08:00","level":2,"premalloc_id":7})",
         {}},
        {"a/zint/orchel/bonus_center/game_reward_info", R"({"time_zone":"GMT+08:00"})", {}},
        {"a/zint/orchel/bonus_center/claim_cash",
         R"({"time_zone":"GMT+08:00","level":2,"half":false})",
         {}},
        {"a/zint/orchel/bonus_center/sync",
         R"({"time_zone":"GMT+08:00","coin_balance":1200})",
         {"coin_balance"}},
    };
    return cases;
}

TEST_F(ApiTest, EveryEndpointAnswersItsRecordInTheEnvelope) {
    // The whole list runs for one player on one store, so each request meets what the ones before
    // it have left.
    for (const EndpointCase& c : Endpoints()) {
        const Json answer = Call(c.path, c.body);
        // Looking up a missing key with [] on a const Json is undefined, so the test must stop
        // here if the member is absent. The check on "data" below guards its lookups in the same
        // way.
        ASSERT_TRUE(answer.contains("error_code")) << c.path;
        EXPECT_EQ(answer["error_code"], 0) << c.path;
        EXPECT_TRUE(answer["msg"].is_string()) << c.path;
        ASSERT_TRUE(answer.contains("data") && answer["data"].is_object()) << c.path;
        for (const char* key : c.dataKeys) {
            EXPECT_TRUE(answer["data"].contains(key)) << c.path << " lacks " << key;
        }
    }
}

TEST_F(ApiTest, RecordsHaveTheTypesTheClientReads) {
    // Entry 0 is the resources/info request. The variable is a Json of its own, copied from the
    // answer, so it stays valid after the temporary is gone.
    const Json resources = Call(Endpoints()[0].path, Endpoints()[0].body)["data"];
    EXPECT_EQ(resources["name"], "bonus_center");
    // Compared with the handler's constant and not with a number, so the test follows when the
    // content version is raised.
    EXPECT_EQ(resources["version"], server::Api::kContentVersion);
    EXPECT_TRUE(resources["resources"]["assets"].is_array());
    EXPECT_TRUE(resources["resources"]["fragments"].is_array());
    EXPECT_TRUE(resources["entrance"].is_array());

    // An empty object is enough as a body here: the fields that the game sends to this path may be
    // left out.
    const Json info = Call("a/zint/orchel/bonus_center/info", "{}")["data"];
    EXPECT_TRUE(info["fragments"].is_array());
    EXPECT_TRUE(info["bubble_list"].is_array());

    const Json task =
        Call("a/zint/orchel/bonus_center/task_reward", R"({"task_name":"t1"})")["data"];
    // The task name in the answer is the one from the request, here t1.
    EXPECT_EQ(task["task_info"]["name"], "t1");
    // An integer type is required; a count written as 1.0 would fail.
    EXPECT_TRUE(task["task_info"]["times"].is_number_integer());
}

TEST_F(ApiTest, LeadingSlashesDoNotChangeTheAnswer) {
    for (const EndpointCase& c : Endpoints()) {
        // NormalizePath takes off the leading slashes, so the loop below can put exactly one, two
        // or three in front.
        const std::string bare(server::Api::NormalizePath(c.path));
        // Whole answers are compared, and each request is made four times in all. That works
        // because the manual clock stands still and a repeated request, even one that stores
        // something, gets the same answer.
        const Json reference = Call(bare, c.body);
        for (const std::string prefix : {"/", "//", "///"}) {
            EXPECT_EQ(Call(prefix + bare, c.body), reference) << prefix + bare;
        }
    }
}

TEST_F(ApiTest, TimeEndpointsAnswerTheServerClock) {
    struct TimeCase {
        std::int64_t nowMs;
        std::int64_t trevan;  // 32-bit field
        std::int64_t game;    // 64-bit field
    };
    // The first time fits both fields. In the second, 4102444800 seconds is more than the 32-bit
    // maximum of 2147483647, so the narrow field stops at that maximum and does not wrap round,
    // while the wide one gives the full number.
    const TimeCase cases[] = {
        {kNowMs, kNowSeconds, kNowSeconds},
        {4102444800000, std::numeric_limits<std::int32_t>::max(), 4102444800},  // 2100-01-01
    };
    for (const TimeCase& c : cases) {
        // The clock is moved under a running handler, so the time has to be read anew for each
        // request.
        clock_->Set(c.nowMs);
        EXPECT_EQ(Call("a/zint/trevan/system/current_time", "{}")["data"]["timestamp"], c.trevan);
        EXPECT_EQ(Call("a/zint/game/system/current_time", "{}")["data"]["timestamp"], c.game);
    }
}

TEST_F(ApiTest, AccountSyncStoresTheBalance) {
    const Json first = Call("/a/zint/orchel/account/sync",
                            R"({"time_zone":"GMT+00:00","money_balance":0,"cash_balance":17.25,)"
                            R"("spin_balance":0,"max_cash":299})");
    // 17.25, like the 3.5 below, has an exact binary form, so a plain comparison of doubles is
    // enough.
    EXPECT_EQ(first["data"]["cash_balance"], 17.25);
    // The clock counts milliseconds: 60'000 is one minute, which shows as 60 more seconds in
    // synced_at.
    clock_->Advance(60'000);
    Call("/a/zint/orchel/account/sync", R"({"cash_balance":3.5,"max_cash":299})");

    const Json info = Call("a/zint/orchel/account/info", "{}")["data"];
    // The second sync replaces the first balance; nothing is added up. The sync time moves with
    // it.
    EXPECT_EQ(info["cash_balance"], 3.5);
    EXPECT_EQ(info["max_cash"], 299);
    EXPECT_EQ(info["synced_at"], kNowSeconds + 60);

    const auto player = store_->Identify("player-a", kNowSeconds);
    ASSERT_TRUE(player.has_value());
    // Identify makes a player for a token it does not know. That created is false shows the sync
    // had already made this one.
    EXPECT_FALSE(player->created);
    const auto account = store_->LoadAccount(player->id);
    ASSERT_TRUE(account.has_value());
    EXPECT_DOUBLE_EQ(account->cashBalance, 3.5);
}

TEST_F(ApiTest, FirstSeenTokenStartsAPlayerAndPlayersAreIsolated) {
    const std::string a = "auth_token=player-a; organic=1";
    const std::string b = "auth_token=player-b; init_version=105; bc_v=3;";
    Call("/a/zint/orchel/account/sync", R"({"cash_balance":12.5})", a);
    // No sign-up comes first: the first request with a new token makes its player, and a second
    // token makes a second one.
    EXPECT_EQ(store_->PlayerCount(), 1);
    Call("/a/zint/orchel/account/sync", R"({"cash_balance":2.0})", b);
    EXPECT_EQ(store_->PlayerCount(), 2);
    Call("a/zint/orchel/bonus_center/sync", R"({"coin_balance":99})", b);
    Call("a/zint/orchel/bonus_center/submit_redeem", R"({"account_name":"a@x.y"})", a);
    // The same request sent twice is stored twice; the store does not merge equal account names,
    // so the count below is 2.
    Call("a/zint/orchel/bonus_center/submit_redeem", R"({"account_name":"a@x.y"})", a);

    const Json infoA = Call("a/zint/orchel/account/info", "{}", a)["data"];
    const Json infoB = Call("a/zint/orchel/account/info", "{}", b)["data"];
    EXPECT_EQ(infoA["cash_balance"], 12.5);
    // Player a never sent a coin balance. A 99 here would mean that player b's record had leaked
    // across.
    EXPECT_EQ(infoA["coin_balance"], 0);
    EXPECT_EQ(infoB["cash_balance"], 2.0);
    EXPECT_EQ(infoB["coin_balance"], 99);

    // Asking for the account is enough to start player-c. A new account has zero balances, and a
    // synced_at of 0 means that it has not been synced yet.
    const Json fresh = Call("a/zint/orchel/account/info", "{}", "auth_token=player-c")["data"];
    EXPECT_EQ(fresh["cash_balance"], 0.0);
    EXPECT_EQ(fresh["synced_at"], 0);
    EXPECT_EQ(store_->PlayerCount(), 3);

    const auto playerA = store_->Identify("player-a", kNowSeconds);
    const auto playerB = store_->Identify("player-b", kNowSeconds);
    ASSERT_TRUE(playerA && playerB);
    EXPECT_EQ(store_->RedeemRequestCount(playerA->id), 2);
    EXPECT_EQ(store_->RedeemRequestCount(playerB->id), 0);
}

TEST_F(ApiTest, MissingOrEmptyTokenGetsAnErrorEnvelope) {
    // The name is case-sensitive and needs its equals sign, and a value that is blank or holds a
    // space counts as no token. Other cookies beside it do not help.
    const char* cookies[] = {"",
                             "organic=1",
                             "auth_token=",
                             "auth_token= ; organic=1",
                             "AUTH_TOKEN=x",
                             "auth_token=two words",
                             "auth_token",
                             "init_version=105; bc_v=3;"};
    for (const char* cookie : cookies) {
        // The status stays at Call's default of 200. The refusal shows only in error_code and in
        // the absence of "data".
        const Json answer =
            Call("/a/zint/orchel/account/sync", R"({"cash_balance":250.0})", cookie);
        EXPECT_EQ(answer["error_code"], server::kMissingToken) << cookie;
        EXPECT_FALSE(answer.contains("data")) << cookie;
        EXPECT_TRUE(answer["msg"].is_string()) << cookie;
    }
    // The bodies were good, so the missing token alone must have kept a player from being made.
    EXPECT_EQ(store_->PlayerCount(), 0);
}

TEST_F(ApiTest, BadBodiesAreRefusedAndChangeNothing) {
    // These two calls set the known state, 5.0 and 7, against which the end of the test looks for
    // changes.
    Call("/a/zint/orchel/account/sync", R"({"cash_balance":5.0})");
    Call("a/zint/orchel/bonus_center/sync", R"({"coin_balance":7})");
    struct BadCase {
        const char* path;
        std::string body;
        std::int32_t code;
    };
    // Two hundred arrays inside one another. The brackets balance, but the answer is kNotJson, as
    // for the short array "[1,2]".
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    // kNotJson covers text that does not parse and a top level that is not an object. kBadField
    // covers a wrong type, a negative amount, a missing cash_balance, an empty account name and
    // numbers out of range: 4294967296 is one past 32 bits, and 18446744073709551615 is too big
    // for a signed 64-bit integer.
    const BadCase cases[] = {
        {"/a/zint/orchel/account/sync", "not json", server::kNotJson},
        {"/a/zint/orchel/account/sync", "", server::kNotJson},
        {"/a/zint/orchel/account/sync", "[1,2]", server::kNotJson},
        {"/a/zint/orchel/account/sync", "\"text\"", server::kNotJson},
        {"/a/zint/orchel/account/sync", R"({"cash_balance":1.0)", server::kNotJson},
        {"/a/zint/orchel/account/sync", deep, server::kNotJson},
        {"/a/zint/orchel/account/sync", R"({"cash_balance":"12"})", server::kBadField},
        {"/a/zint/orchel/account/sync", R"({"cash_balance":-1})", server::kBadField},
        {"/a/zint/orchel/account/sync", R"({"money_balance":0})", server::kBadField},
        {"/a/zint/orchel/account/sync", R"({"cash_balance":1,"money_balance":1.5})",
         server::kBadField},
        {"/a/zint/orchel/account/sync", R"({"cash_balance":1,"max_cash":4294967296})",
         server::kBadField},
        {"/a/zint/orchel/account/sync", R"({"cash_balance":1,"time_zone":8})", server::kBadField},
        {"a/zint/orchel/bonus_center/sync", R"({"coin_balance":-5})", server::kBadField},
        {"a/zint/orchel/bonus_center/sync", R"({"coin_balance":"5"})", server::kBadField},
        {"a/zint/orchel/bonus_center/sync", R"({"coin_balance":18446744073709551615})",
         server::kBadField},
        {"a/zint/orchel/bonus_center/submit_redeem", R"({"account_name":""})", server::kBadField},
        {"a/zint/orchel/bonus_center/submit_redeem", R"({"account_name":"a","dollar_value":"1"})",
         server::kBadField},
        {"a/zint/orchel/bonus_center/info", R"({"with_bubble":"yes"})", server::kBadField},
        {"a/zint/orchel/resources/info", R"({"version":"3"})", server::kBadField},
    };
    for (const BadCase& c : cases) {
        // Unlike a missing token, a bad body also changes the HTTP status, to 400.
        const Json answer = Call(c.path, c.body, "auth_token=player-a", 400);
        EXPECT_EQ(answer["error_code"], c.code) << c.path << " " << c.body;
        EXPECT_FALSE(answer.contains("data")) << c.body;
    }
    const Json info = Call("a/zint/orchel/account/info", "{}")["data"];
    // Some of the refused bodies held a good cash_balance of 1 beside a bad field. The balance is
    // still 5.0, so one bad field keeps the whole request from being stored.
    EXPECT_EQ(info["cash_balance"], 5.0);
    EXPECT_EQ(info["coin_balance"], 7);
    const auto player = store_->Identify("player-a", kNowSeconds);
    ASSERT_TRUE(player.has_value());
    EXPECT_EQ(store_->RedeemRequestCount(player->id), 0);
}

TEST_F(ApiTest, UnknownPathsGetNotFound) {
    // The match is on the whole path and is case-sensitive: an extra segment, capitals or a prefix
    // each miss. A path that is empty or only slashes has nothing left to match.
    for (const char* path : {"a/zint/nope", "", "/", "//", "a/zint/orchel/account/sync/extra",
                             "A/ZINT/orchel/account/sync", "api/a/zint/orchel/account/sync"}) {
        const Json answer = Call(path, "{}", "auth_token=player-a", 404);
        EXPECT_EQ(answer["error_code"], server::kUnknownPath) << path;
    }
    // Each request carried a good token, but an unknown path is refused without a player being
    // made.
    EXPECT_EQ(store_->PlayerCount(), 0);
}

TEST_F(ApiTest, PoppingABubbleThatWasNeverHandedOutFails) {
    // The store is new, so no bubble has been handed out to this player. The path itself is known,
    // so the status is 200 and only the envelope holds the error.
    const Json answer = Call("a/zint/orchel/bonus_center/bubble_reward",
                             R"({"group":"g","premalloc_id":4,"bonus_group":3})");
    EXPECT_EQ(answer["error_code"], server::kNoSuchBubble);
    EXPECT_FALSE(answer.contains("data"));
}

}  // namespace

namespace {

// The remote-configuration document belongs to no player: it is answered with or without a
// token, exactly as the settings hold it, and no player is made for it.
TEST_F(ApiTest, TheRemoteConfigurationDocumentIsTheSettingsOneForAnyCaller) {
    // The handler from SetUp has default settings. Its document is an empty object and not a
    // missing member, so a client can always look inside "data".
    const Json empty = Call("/a/zint/wumble/remote_config", "{}", "");
    EXPECT_EQ(empty["error_code"], 0);
    EXPECT_EQ(empty["data"], Json::object());

    server::ApiSettings settings;
    // The first value is a text that itself holds JSON, with its quotes escaped; it has to come
    // back as that text and not as a nested object.
    settings.remoteConfig = Json::parse(R"({"kIntervalAdExperience":"{\"intervalA\":5}","n":3})");
    // Only the handler is replaced. The store stays, so the player count at the end covers the
    // calls made through both.
    api_ = std::make_unique<server::Api>(*store_, settings);
    for (const char* cookie : {"", "auth_token=player-a", "organic=1"}) {
        const Json answer = Call("a/zint/wumble/remote_config", R"({"time_zone":"GMT"})", cookie);
        EXPECT_EQ(answer["error_code"], 0) << cookie;
        EXPECT_EQ(answer["data"], settings.remoteConfig) << cookie;
    }
    EXPECT_EQ(store_->PlayerCount(), 0);
    // No token is needed here, but the body is still checked: an array gets 400 as it does
    // elsewhere.
    EXPECT_EQ(Call("a/zint/wumble/remote_config", "[]", "", 400)["error_code"], server::kNotJson);
}

// The bonus configuration's figures are the settings' and the number of players the store
// knows, counting the one asking.
TEST_F(ApiTest, TheBonusConfigurationAnswersTheSettingsAndThePlayerCount) {
    server::ApiSettings settings;
    settings.bonusValue = 2.25;
    settings.bonusCash = 1.5;
    api_ = std::make_unique<server::Api>(*store_, settings);
    // Makes player-b known first. The next call comes from player-a, who is new and is counted
    // before the answer is written, which gives 2.
    Call("a/zint/orchel/account/info", "{}", "auth_token=player-b");
    const Json data = Call("a/zint/wumble/xtra/bonus_config", "{}")["data"];
    EXPECT_EQ(data["bonus_value"], 2.25);
    EXPECT_EQ(data["bonus_cash"], 1.5);
    EXPECT_EQ(data["user_amount"], 2);
}

TEST(RemoteConfigDocument, OnlyAFileHoldingAJsonObjectIsRead) {
    const auto folder = wumble::test::TempDir("remote_config_document");
    struct Case {
        const char* name;
        // An empty optional and an empty text are different cases: the first leaves no file at
        // all, the second makes a file with nothing in it.
        std::optional<std::string> contents;  // none: no file
        bool read;
    };
    const Case cases[] = {
        {"object.json", R"({"CONFIG_LITTLE_CASH":"0"})", true},
        {"empty_object.json", "{}", true},
        {"array.json", "[1,2]", false},
        {"text.json", "not json", false},
        {"empty.json", "", false},
        {"missing.json", std::nullopt, false},
    };
    for (const Case& c : cases) {
        const auto file = folder.path() / c.name;
        if (c.contents) {
            // The temporary stream closes at the end of the statement, so the loader below sees
            // the whole text.
            std::ofstream(file) << *c.contents;
        }
        std::string error;
        const auto document = server::LoadRemoteConfigDocument(file, error);
        EXPECT_EQ(document.has_value(), c.read) << c.name;
        // The error text is set exactly when nothing was read, so a caller can rely on either one.
        EXPECT_EQ(error.empty(), c.read) << c.name << ": " << error;
        if (document) {
            EXPECT_EQ(*document, Json::parse(*c.contents)) << c.name;
        }
    }
    std::string error;
    // The folder's own path exists but is not a file. It has to fail with a message, just as a
    // missing file does.
    EXPECT_FALSE(server::LoadRemoteConfigDocument(folder.path(), error).has_value());
    EXPECT_FALSE(error.empty());
}

}  // namespace
