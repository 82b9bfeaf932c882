#include "game/debug/bot.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/console/command_registry.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/board/level_progress.hpp"
#include "game/economy/boosts_module.hpp"
#include "game/economy/buff_manager.hpp"
#include "game/economy/economy_module.hpp"
#include "game/economy/shop_manager.hpp"
#include "game/scene/boost_screens.hpp"
#include "game/scene/scene_console.hpp"
#include "game/services/tasks.hpp"
#include "game/tasks/achievement_manager.hpp"
#include "game/tasks/achievement_state.hpp"
#include "tests/game/scene/shop_fixture.hpp"

namespace wumble::testing {
namespace {

// The main scene with the console's board, shop and offline members, and a bot that plays it
// through the pointer.
class BotScene : public ShopScene {
  protected:
    void StartBot() {
        // The achievements' red dot as the tasks folder lights it; no daily task waits.
        tasksInstalled_.Reset(tasks_);
        Build();
        commands_.emplace();
        scene::RegisterBoardState(*commands_);
        commands_->AddStateProvider(AddShopState, {"shop"});
        commands_->AddStateProvider(AddOfflineState, {"offline"});
        commands_->AddStateProvider(AddBoostsState, {"boosts"});
        commands_->AddStateProvider(AddAchievementState, {"achievements"});
        bot_.emplace(runtime(), *commands_);
    }

    void TearDown() override {
        bot_.reset();
        commands_.reset();
        tasksInstalled_.End();
        AchievementManager::DestroyInstance();
        ShopScene::TearDown();
    }

    static constexpr std::string_view kAchievements[] = {"achievements"};

    // One move of the bot, then frames up to `seconds`: no video, buying as `buys` says.
    nlohmann::ordered_json OneMove(bool buys, double seconds = 0.5) {
        debug::BotSettings settings;
        settings.actEvery = 3600.0;
        settings.videosPerHour = 0.0;
        settings.buys = buys;
        return bot_->Play(seconds, settings);
    }

    [[nodiscard]] std::int32_t IdIn(std::int32_t slot) const {
        const MergeHouse* piece = PieceIn(slot);
        return piece != nullptr ? piece->id() : 0;
    }

    std::optional<engine::console::CommandRegistry> commands_;
    std::optional<debug::Bot> bot_;
    class AchievementDot final : public Tasks::Null {
      public:
        bool AchievementRedDot() override {
            return AchievementManager::Instance().shouldDisplayRedDot();
        }
    };
    AchievementDot tasks_;
    ServiceHandle<Tasks> tasksInstalled_;
};

TEST_F(BotScene, DragsTheHighestEqualPairTogetherFirst) {
    Place({{0, 10001}, {1, 10003}, {2, 10001}, {3, 10003}});
    StartBot();
    const auto summary = OneMove(false);
    EXPECT_EQ(summary["merges"], 1) << summary.dump();
    EXPECT_EQ(IdIn(1), 10004);
    EXPECT_EQ(IdIn(3), 0);
    EXPECT_EQ(IdIn(0), 10001);
    EXPECT_EQ(IdIn(2), 10001);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Merge::MergeHouse"), 1);
}

TEST_F(BotScene, APairAtTheTopOfTheLadderIsTriedOnceNotEverySecond) {
    Place({{0, 10050}, {1, 10050}});
    StartBot();
    debug::BotSettings settings;
    settings.videosPerHour = 0.0;
    settings.buys = false;
    settings.boosts = false;
    const auto summary = bot_->Play(5.0, settings);
    EXPECT_EQ(summary["merges"], 0) << summary.dump();
    EXPECT_EQ(summary["moves"], 1) << summary.dump();
    EXPECT_EQ(IdIn(0), 10050);
    EXPECT_EQ(IdIn(1), 10050);
}

TEST_F(BotScene, OpensABoxByTappingIt) {
    // A mystery box waits for its tap (a normal one opens by itself).
    Place({{0, 10002}, {3, 10002, false, ChestType::mystery}});
    StartBot();
    const auto summary = OneMove(false);
    EXPECT_EQ(summary["boxes"], 1) << summary.dump();
    ASSERT_NE(PieceIn(3), nullptr);
    EXPECT_TRUE(PieceIn(3)->isUnpacked);
}

TEST_F(BotScene, AFullBoardWhereNothingMergesSellsItsLowestPieceOnTheTrash) {
    // The ten slots of the first grid level, ten levels, the lowest in slot 4.
    const std::int32_t levels[10] = {5, 9, 7, 3, 2, 11, 4, 6, 8, 10};
    std::vector<Placed> pieces;
    for (std::int32_t slot = 0; slot < 10; ++slot) {
        pieces.push_back({slot, 10000 + levels[slot]});
    }
    Place(pieces);
    StoreCoins(0);
    StartBot();
    const auto summary = OneMove(false);
    EXPECT_EQ(summary["sales"], 1) << summary.dump();
    EXPECT_EQ(summary["merges"], 0);
    EXPECT_EQ(IdIn(4), 0);
    EXPECT_EQ(PieceCount(), 9);
    EXPECT_EQ(std::count(events.begin(), events.end(), "Merge::SellBuilding"), 1);
    EXPECT_GT(StoredCoins(), 0) << "sold for its price";
}

TEST_F(BotScene, AShopPageLeftOpenIsClosedBeforeTheBoardIsPlayed) {
    // The page covers the board, so a drag there would reach a row, not the pair.
    Place({{0, 10001}, {1, 10001}});
    StartBot();
    TapObject("OpenShop");
    for (int i = 0; i < 30; ++i) {
        runtime().StepVirtualFrame();
    }
    ASSERT_EQ(ShopState()["page"], true);
    auto summary = OneMove(false);
    EXPECT_EQ(ShopState()["page"], false) << summary.dump();
    EXPECT_EQ(summary["merges"], 0) << "closing the page was the move";
    summary = OneMove(false);
    EXPECT_EQ(summary["merges"], 1) << summary.dump();
    EXPECT_EQ(IdIn(0), 10002);
}

TEST_F(BotScene, TheExtraPondsOfferLeftOpenIsClosedBeforeTheBoardIsPlayed) {
    // The offer covers the board: a tap meant for a box there reaches the offer's frame.
    Place({{0, 10001}, {1, 10001}});
    StartBot();
    engine::GameObject* offer = Object("ADUpgradeSlotDialog");
    ASSERT_NE(offer, nullptr);
    offer->GetComponent<ADUpgradeSlotDialog>()->Show();
    runtime().StepVirtualFrame();
    auto summary = OneMove(false);
    EXPECT_FALSE(offer->GetComponent<ADUpgradeSlotDialog>()->shown()) << summary.dump();
    EXPECT_EQ(summary["merges"], 0) << "closing the offer was the move";
    summary = OneMove(false);
    EXPECT_EQ(summary["merges"], 1) << summary.dump();
}

TEST_F(BotScene, TakesDoubleIncomeByAVideoThroughItsDialogAndClosesWhatStaysOpen) {
    struct Case {
        const char* name;
        bool videoPays;
        bool doubled;
    };
    const Case cases[] = {
        {"the video pays: the dialog hides itself", true, true},
        {"no video: the dialog is closed by its own button", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Place({{0, 10001}, {1, 10002}});
        ads.videoPays = c.videoPays;
        StartBot();
        debug::BotSettings settings;
        settings.buys = false;
        settings.videosPerHour = 1.0;
        // The top bar's button opens its dialog through the router, as the game registers it.
        const std::vector<ScreenRegistration> screens = scene::RegisterBoostScreens(root());
        const auto summary = bot_->Play(5.0, settings);
        EXPECT_EQ(summary["boosts"], 1) << summary.dump();
        EXPECT_EQ(ads.placements, std::vector<std::string>{"orchel_double_R"});
        ASSERT_NE(BuffManager::Instance, nullptr);
        EXPECT_EQ(BuffManager::Instance->SecondsLeft(BuffManager::Kind::DoubleIncome) > 0,
                  c.doubled);
        const engine::GameObject* dialog = Object("DoubleIncome");
        ASSERT_NE(dialog, nullptr);
        EXPECT_FALSE(dialog->activeInHierarchy());
    }
}

TEST_F(BotScene, BuysOnlyWhatTheCoinsPayFor) {
    struct Case {
        const char* name;
        std::int32_t discoverRebuild;
        std::int64_t coins;
        std::int32_t boughtId;  // 0: nothing bought
        std::int64_t left;
    };
    const Case cases[] = {
        {"the quick-buy's price exactly", 1, 600, 10001, 0},
        {"one coin short of the quick-buy and of every shop row", 1, 599, 0, 599},
        // The quick-buy offers level 2 for 1680; the shop's level 1 costs 600, and the boxes bring
        // level 1 for nothing.
        {"short of the quick-buy, only the first row paid: the page stays shut", 6, 1000, 0, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Place({});
        record().discoverRebuild = c.discoverRebuild;
        StoreCoins(c.coins);
        StartBot();
        const auto summary = OneMove(true, 2.0);
        EXPECT_EQ(summary["purchases"], c.boughtId != 0 ? 1 : 0) << summary.dump();
        EXPECT_EQ(StoredCoins(), c.left);
        EXPECT_EQ(PieceCount(), c.boughtId != 0 ? 1 : 0);
        EXPECT_EQ(IdIn(0), c.boughtId);
    }
}

TEST_F(BotScene, BuysOnTheShopPageARowAboveTheFirstThatTheQuickBuyDoesNotGive) {
    // Discovery 8: the quick-buy offers level 4 for 13 195, out of reach; the page sells levels 1
    // to 4 for coins (one of 2 to 4 as a video instead, chosen as it opens), 2 for 1680 and 3 for
    // 4708.
    Place({});
    record().discoverRebuild = 8;
    StoreCoins(5000);
    // Its Discover tier claimed: no achievement's claim comes first.
    engine::Prefs().SetInt("Shanghai_achi_1001", 1);
    StartBot();
    ASSERT_EQ(ShopState()["rows"]["paid"], 3);
    const auto summary = OneMove(true, 2.0);
    EXPECT_EQ(summary["purchases"], 1) << summary.dump();
    EXPECT_EQ(ShopState()["page"], false) << "closed after the purchase";
    ASSERT_NE(PieceIn(0), nullptr);
    const std::int32_t level = PieceIn(0)->buildingLevel();
    EXPECT_TRUE(level == 2 || level == 3) << level;
    EXPECT_EQ(StoredCoins(), 5000 - (level == 3 ? 4708 : 1680));
}

TEST_F(BotScene, ScrollsTheShopPageToTheDearestRowTheCoinsPayFor) {
    // Discovery 30: the page sells levels 1 to 26 for coins; the first fifteen rows, the ones the
    // window shows, were bought so often that the coins pay none of them, but level 20 (and
    // every one between) they pay.
    Place({});
    record().discoverRebuild = 30;
    const std::int64_t coins = 300'000'000'000;
    StoreCoins(coins);
    StartBot();
    for (std::int32_t level = 1; level <= 15; ++level) {
        ShopManager::Instance().ItemOfLevel(level)->buyTimes = 200;
    }
    const std::int64_t price = ShopManager::Instance().ItemOfLevel(20)->getPrice();
    ASSERT_LE(price, coins);
    ASSERT_GT(ShopManager::Instance().ItemOfLevel(21)->getPrice(), coins);
    ASSERT_EQ(ShopState()["rows"]["paid"], 20);
    debug::BotSettings settings;
    settings.videosPerHour = 0.0;
    settings.boosts = false;
    // The achievements the discovery reached are claimed first, one visit of their page.
    const auto summary = bot_->Play(4.0, settings);
    EXPECT_EQ(summary["purchases"], 1) << summary.dump();
    // The spawner's boxes came meanwhile; the purchase is the one piece of level 20.
    int bought = 0;
    for (std::int32_t slot = 0; slot < 25; ++slot) {
        bought += IdIn(slot) == 10020 ? 1 : 0;
    }
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(ShopState()["page"], false);
}

TEST_F(BotScene, ClaimsAClaimableAchievementThroughItsPageAndClosesIt) {
    // Discovery 5 reaches the first Discover tier; its red dot lights within a second.
    Place({{0, 10001}, {1, 10002}});
    record().discoverRebuild = 5;
    StartBot();
    const auto card = [this] {
        const nlohmann::ordered_json state = commands_->WriteState(kAchievements);
        for (const auto& entry : state["achievements"]) {
            if (entry["kind"] == "Discover") {
                return entry;
            }
        }
        return nlohmann::ordered_json();
    };
    ASSERT_EQ(card()["claimable"], true);
    const std::int64_t coins = StoredCoins();
    debug::BotSettings settings;
    settings.videosPerHour = 0.0;
    settings.buys = false;
    settings.boosts = false;
    const auto summary = bot_->Play(8.0, settings);
    EXPECT_EQ(summary["claims"], 1) << summary.dump();
    EXPECT_EQ(card()["tier"], 1002) << "the next tier is shown";
    EXPECT_EQ(engine::Prefs().GetInt("Shanghai_achi_1001", 0), 1);
    EXPECT_GT(StoredCoins(), coins) << "the tier paid its coins";
    const engine::GameObject* page = Object("AchievementUI/panel");
    ASSERT_NE(page, nullptr);
    EXPECT_FALSE(page->activeInHierarchy());
}

TEST_F(BotScene, TheMinuteLinesFollowTheGameAndTheCounts) {
    Place({{0, 10001}, {1, 10001}});
    StartBot();
    debug::BotSettings settings;
    settings.videosPerHour = 0.0;
    const auto summary = bot_->Play(150.0, settings);
    const auto& minutes = bot_->minutes();
    ASSERT_EQ(minutes.size(), 2u) << summary.dump();
    EXPECT_EQ(minutes[0]["minute"], 1);
    EXPECT_EQ(minutes[1]["minute"], 2);
    EXPECT_GE(minutes[0]["merges"].get<int>(), 1);
    EXPECT_LE(minutes[0]["merges"].get<int>(), minutes[1]["merges"].get<int>());
    EXPECT_GT(minutes[1]["purchases"].get<int>(), 0) << "the coins the pieces made bought more";
    for (const char* member : {"coins", "income", "cash", "level", "xp", "discover", "spawnLevel",
                               "boxes", "merges", "purchases", "sales", "videos", "coinsSpent",
                               "coinsFromSales", "coinsFromOffline", "coinsEarned"}) {
        EXPECT_TRUE(minutes[1].contains(member)) << member;
    }
    // The purchases took coins the pieces had produced.
    EXPECT_GT(minutes[1]["coinsSpent"].get<std::int64_t>(), 0);
    EXPECT_GT(minutes[1]["coinsEarned"].get<std::int64_t>(), 0);
    // A second play goes on counting.
    (void)bot_->Play(60.0, settings);
    ASSERT_EQ(bot_->minutes().size(), 3u);
    EXPECT_EQ(bot_->minutes()[2]["minute"], 3);
}

}  // namespace
}  // namespace wumble::testing
