/*
 * Plays the shop through the built scene: the quick-buy button, the shop page with its rows, the
 * gift box and the stack of pieces that wait for a free slot. A scene test places pieces, sets the
 * record and the coins it needs, calls Build, then taps or drags as a player would. Results are
 * checked on the screen state and in the preference store, because a purchase has to survive a
 * kill. Tests over several cases run TearDown and SetUp per case. ShownWay and ShownRows turn what
 * the page shows into text that can be compared.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/core/time.hpp"
#include "engine/json/json.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "game/board/house_spawner.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/economy/mono_shop_manager.hpp"
#include "game/economy/quik_shop.hpp"
#include "game/economy/shop_manager.hpp"
#include "game/services/coin_ledger.hpp"
#include "tests/game/scene/shop_fixture.hpp"

namespace wumble::testing {
namespace {

constexpr const char* kVideoNotReady =
    "Umm...|Sorry, the video is not ready, please try again later.";

TEST_F(ShopScene, TheQuickBuyTakesCoinsExactlyEqualToItsPriceAndStoresThePurchaseAtOnce) {
    struct Case {
        std::int64_t coins;
        const char* kind;
        bool bought;
    };
    // An empty board earns nothing, so the coins change only by the purchase.
    for (const Case& c : {Case{600, "coin", true}, Case{599, "free", false}}) {
        SCOPED_TRACE(c.coins);
        // GoogleTest has already run SetUp before the body, so each case ends that scene and
        // starts another; the last one is ended by GoogleTest's own TearDown.
        TearDown();
        SetUp();
        Place({});
        StoreCoins(c.coins);
        Build();
        ASSERT_EQ(ShopState()["quickBuy"]["kind"], c.kind);
        EXPECT_EQ(ShopState()["quickBuy"]["level"], 1);
        EXPECT_EQ(ShopState()["quickBuy"]["price"], 600);
        TapObject("QuikShop");
        // What was paid for is in the store before any save tick.
        EXPECT_EQ(StoredCoins(), c.bought ? 0 : c.coins);
        EXPECT_EQ(StoredBuyTimes(1), c.bought ? 1 : 0);
        const City stored = StoredCity();
        EXPECT_EQ(stored.buyCount, c.bought ? 1 : 0);
        EXPECT_EQ(stored.buildings[0] ? stored.buildings[0]->id : 0, c.bought ? 10001 : 0);
        EXPECT_EQ(PieceCount(), c.bought ? 1 : 0);
        EXPECT_EQ(CountAnalytics("Velmora_Homepage_Easillybuy_Click"), 1);
        // Short now: the button offers the building for a video.
        Frames(1);
        EXPECT_EQ(ShopState()["quickBuy"]["kind"], "free");
    }
}

TEST_F(ShopScene, TheQuickBuyOffersCoinsForFortySecondsThenAVideoForTwenty) {
    Place({});
    // Far more than the price, so that a change to the video comes from the clock and not from a
    // lack of coins.
    StoreCoins(1'000'000);
    Build();
    // nextChangeTime is the end of the first coin period, so taking off its length gives the
    // moment the cycle began.
    const double start = QuikShop::instance->nextChangeTime - QuikShop::kNormalSeconds;
    struct Sample {
        double at;  // seconds after the launch page ended
        const char* kind;
    };
    // A cycle is 40 s of coins and 20 s of video. The samples lie half a second before and after
    // the changes at 40, 60, 100 and 120 s, so a change that is a second off fails.
    const Sample samples[] = {{39.5, "coin"}, {40.5, "free"},  {59.5, "free"},  {60.5, "coin"},
                              {99.5, "coin"}, {100.5, "free"}, {119.5, "free"}, {120.5, "coin"}};
    for (const Sample& s : samples) {
        // Runs to the first frame at or past the sample's time; the samples must be in rising
        // order because the clock is not set back.
        while (engine::Time::Instance().time() < start + s.at) {
            Frames(1);
        }
        EXPECT_EQ(ShopState()["quickBuy"]["kind"].get<std::string>(), s.kind)
            << s.at << " s, " << engine::Time::Instance().time() - start;
    }
}

TEST_F(ShopScene, AVideoOfferPaysOnlyWhenTheVideoDoes) {
    for (const bool pays : {true, false}) {
        SCOPED_TRACE(pays ? "video pays" : "video fails");
        TearDown();
        SetUp();
        Place({});
        StoreCoins(0);
        Build();
        ASSERT_EQ(ShopState()["quickBuy"]["kind"], "free");
        // Set after SetUp, which replaces the ads double, and before the tap, which asks for the
        // video.
        ads.videoPays = pays;
        TapObject("QuikShop");
        ASSERT_EQ(ads.placements, std::vector<std::string>{"orchel_main_buy_p_R"});
        EXPECT_EQ(PieceCount(), pays ? 1 : 0);
        EXPECT_EQ(StoredCity().buyCount, pays ? 1 : 0);
        // A video buy is not a coin purchase: the price stays.
        EXPECT_EQ(StoredBuyTimes(1), 0);
        EXPECT_EQ(StoredCoins(), 0);
        EXPECT_EQ(notices.notices,
                  pays ? std::vector<std::string>{} : std::vector<std::string>{kVideoNotReady});
    }
}

TEST_F(ShopScene, BuyingLevelTwoThreeTimesOnTheShopPageCosts1680ThenAgain1680Then2051) {
    Place({});
    record().discoverRebuild = 6;  // level 2 is a coin row
    StoreCoins(1680 + 1680 + 2051);
    Build();
    TapObject("OpenShop");
    ASSERT_TRUE(MonoShopManager::instance->isShowing());
    EXPECT_EQ(MonoShopManager::instance->rows().size(), 50u);
    // The three prices add up to 5411. 5411 - 1680 = 3731, 3731 - 1680 = 2051 and 2051 - 2051 = 0:
    // the price first rises after the second purchase.
    const std::vector<std::int64_t> left = {3731, 2051, 0};
    for (std::size_t i = 0; i < left.size(); ++i) {
        TapObject("MonoShopItem_2/CoinGet");
        EXPECT_EQ(StoredCoins(), left[i]) << "purchase " << i + 1;
        EXPECT_EQ(StoredBuyTimes(2), static_cast<std::int32_t>(i) + 1);
    }
    EXPECT_EQ(PieceCount(), 3);
    EXPECT_EQ(Object("MonoShopItem_2/priceText")->GetComponent<engine::Text>()->text(), "2.50K");
    // Out of coins: the button is no longer clickable, and a tap buys nothing.
    EXPECT_FALSE(Object("MonoShopItem_2/CoinGet")->GetComponent<engine::Button>()->interactable());
    // TapObject fails on a hidden object, so this also shows that the disabled button stays
    // visible.
    TapObject("MonoShopItem_2/CoinGet");
    EXPECT_EQ(PieceCount(), 3);
    // An event carries the level and the count including that purchase, so the first is 2x1. The
    // tap without coins must add no fourth entry.
    std::vector<std::string> times;
    for (const auto& event : records().Events()) {
        if (event.name == "Velmora_Shoppage_Buy_Click") {
            times.push_back(event.params.at("level") + "x" + event.params.at("times"));
        }
    }
    EXPECT_EQ(times, (std::vector<std::string>{"2x1", "2x2", "2x3"}));
}

// The one way to buy each row shows.
std::string ShownWay(ShopScene& scene, const std::string& row);

TEST_F(ShopScene, TheShopRowsShowTheirWayToBuyByLevel) {
    Place({});
    record().discoverRebuild = 6;  // below S + 6: no ad rows
    StoreCoins(1'000'000);
    Build();
    TapObject("OpenShop");
    struct Row {
        std::int32_t level;
        const char* shown;
        bool titled;
    };
    // With the discovery at 6, levels 1 and 2 sell for coins, level 3 can be unlocked by a video,
    // and levels 4 and 50 are locked. Rows that are not yet opened hide their name behind question
    // marks.
    const Row rows[] = {{1, "coinBuy", true},
                        {2, "coinBuy", true},
                        {3, "unlockBuy", false},
                        {4, "lockImage", false},
                        {50, "lockImage", false}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.level);
        const std::string row = "MonoShopItem_" + std::to_string(r.level);
        // ShownWay joins several visible ways with a plus sign, so equality with one name also
        // proves that the other three are hidden.
        EXPECT_EQ(ShownWay(*this, row), r.shown);
        const std::string name = Object(row + "/nameText")->GetComponent<engine::Text>()->text();
        EXPECT_EQ(name == "????", !r.titled) << name;
    }
    // The unlock video opens the level for coins, and pays its building.
    ads.videoPays = true;
    TapObject("MonoShopItem_3/VideoUnlockBuy");
    EXPECT_EQ(ads.placements, std::vector<std::string>{"orchel_unlock_R"});
    // Checked without closing the page: the open row itself has to change from the unlock button
    // to the coin button.
    EXPECT_EQ(ShownWay(*this, "MonoShopItem_3"), "coinBuy");
    EXPECT_NE(Object("MonoShopItem_3/nameText")->GetComponent<engine::Text>()->text(), "????");
    EXPECT_EQ(PieceCount(), 1);
    EXPECT_EQ(PieceIn(0)->building->id, 10003);
}

TEST_F(ShopScene, AdRowsLieThreeToSixLevelsBelowTheDiscoveryAndTheBestGroupsGetTwo) {
    struct Case {
        const char* name;
        std::int32_t discoverRebuild;
        std::int32_t spawnLevel;
        UserGroup group;
        std::size_t adRows;
    };
    // With spawn level S = 6 ad rows start at discovery 12: 11 gives none even in group A, while
    // 12 gives one to D and C and two to B and A.
    const Case cases[] = {
        {"discovery just below S + 6", 11, 6, UserGroup::A, 0},
        {"group D", 12, 6, UserGroup::D, 1},
        {"group C", 12, 6, UserGroup::C, 1},
        {"group B", 12, 6, UserGroup::B, 2},
        {"group A", 12, 6, UserGroup::A, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        test::ExperimentsDouble experiments;
        experiments.group = c.group;
        // The handle is declared after the provider and so ends before the provider is destroyed.
        // It is installed before the page opens, since the group decides the number of ad rows.
        const ServiceHandle<Experiments> installed = Install<Experiments>(experiments);
        Place({});
        record().discoverRebuild = c.discoverRebuild;
        record().spawnLevel = c.spawnLevel;
        Build();
        TapObject("OpenShop");
        std::vector<std::int32_t> videoLevels;
        // Scans from the spawn level to the last row, 50, so a video row above the expected range
        // is found too.
        for (std::int32_t level = c.spawnLevel; level <= 50; ++level) {
            if (ShownWay(*this, "MonoShopItem_" + std::to_string(level)) == "videoBuy") {
                videoLevels.push_back(level);
            }
        }
        ASSERT_EQ(videoLevels.size(), c.adRows);
        for (const std::int32_t level : videoLevels) {
            // For discovery 12 the two bounds allow levels 6 to 8.
            EXPECT_GE(level, c.discoverRebuild - 6);
            EXPECT_LE(level, c.discoverRebuild - 4);
        }
        // An ad row's video pays its building, counted as bought but not raising the price.
        if (!videoLevels.empty()) {
            ads.videoPays = true;
            const std::string row = "MonoShopItem_" + std::to_string(videoLevels.front());
            TapObject(row + "/VideoGet");
            EXPECT_EQ(ads.placements, std::vector<std::string>{"orchel_unlock_R"});
            EXPECT_EQ(PieceCount(), 1);
            EXPECT_EQ(StoredCity().buyCount, 1);
            EXPECT_EQ(StoredBuyTimes(videoLevels.front()), 0);
        }
    }
}

// A row or part that does not exist is passed over like a hidden one, so a wrong row name gives an
// empty string. activeSelf reads the part's own flag, without regard to its parents.
std::string ShownWay(ShopScene& scene, const std::string& row) {
    std::string shown;
    for (const char* part : {"coinBuy", "videoBuy", "unlockBuy", "lockImage"}) {
        const engine::GameObject* object = scene.Find(row + "/" + part);
        if (object != nullptr && object->activeSelf()) {
            shown += shown.empty() ? part : std::string("+") + part;
        }
    }
    return shown;
}

TEST_F(ShopScene, TheGiftBoxIsLockedUpToDiscoveryFourAndComesBackAfterTwoHours) {
    for (const std::int32_t discovery : {4, 5}) {
        SCOPED_TRACE(discovery);
        TearDown();
        SetUp();
        Place({});
        record().discoverRebuild = discovery;
        Build();
        TapObject("OpenShop");
        Frames(2);
        const bool open = discovery > 4;
        EXPECT_EQ(Object("giftLock")->activeSelf(), !open);
        EXPECT_EQ(Object("giftButton")->GetComponent<engine::Button>()->interactable(), open);
        // The button is tapped in the locked case too: it is visible but gives no piece.
        TapObject("giftButton");
        EXPECT_EQ(PieceCount(), open ? 1 : 0);
        if (!open) {
            continue;
        }
        EXPECT_EQ(PieceIn(0)->building->type, ChestType::free);
        EXPECT_EQ(
            notices.notices,
            std::vector<std::string>{
                "Got Successfully|You just got the gift box. You can get it again in two hours"});
        EXPECT_EQ(ShopState()["nextGiftIn"], 7200);
        EXPECT_TRUE(Object("giftCountDown")->activeSelf());
        EXPECT_EQ(Object("giftCountDown/Text")->GetComponent<engine::Text>()->text(), "02:00:00");
        // A second tap while it counts down gives nothing.
        TapObject("giftButton");
        EXPECT_EQ(PieceCount(), 1);
        // The wall clock moves in milliseconds, so 7'198'000 is 7198 s, two seconds short of two
        // hours, and the button must still be off. The next 2'000 complete the 7'200'000 and free
        // it.
        runtime().MoveWallClock(7'198'000);
        Frames(2);
        EXPECT_FALSE(Object("giftButton")->GetComponent<engine::Button>()->interactable());
        runtime().MoveWallClock(2'000);
        Frames(2);
        EXPECT_TRUE(Object("giftButton")->GetComponent<engine::Button>()->interactable());
        EXPECT_EQ(ShopState()["nextGiftIn"], 0);
        TapObject("giftButton");
        EXPECT_EQ(PieceCount(), 2);
    }
}

}  // namespace
}  // namespace wumble::testing

namespace wumble::testing {
namespace {

// A video that pays when the test says, after the board changed under it.
struct LaterVideo final : Ads::Null {
    // Holds the paid callback until the test calls it, which puts the end of the video at a chosen
    // moment. Empty until a video was asked for.
    std::function<void()> reward;
    void ShowRewardedAD(std::string_view /*placement*/, std::function<void()> paid,
                        std::function<void()> /*fail*/) override {
        reward = std::move(paid);
    }
};

TEST_F(ShopScene, APieceAVideoPaidForWaitsInTheStoreWhileTheBoardIsFull) {
    Place({});
    StoreCoins(0);
    Build();
    LaterVideo video;
    // Installed over the fixture's ads double, which answers again once this handle ends. The
    // handle goes before the video it refers to, being declared later.
    const ServiceHandle<Ads> installed = Install<Ads>(video);
    ASSERT_EQ(ShopState()["quickBuy"]["kind"], "free");
    TapObject("QuikShop");
    ASSERT_TRUE(video.reward);
    // The board fills while the video plays.
    while (HouseSpawner::instance->HasFreeSlot()) {
        // The filling pieces are 10002 and the paid one is 10001, so the two can be told apart in
        // slot 3 later.
        HouseSpawner::instance->SpawnNewHouseDirect(10002, ChestType::normal,
                                                    StatisticSource::DEFAULT, SpawnSource::Time);
    }
    const std::int32_t full = PieceCount();
    video.reward();
    EXPECT_EQ(PieceCount(), full);
    // The board has no room, so the paid piece goes to the waiting stack; the purchase still
    // counts at once.
    EXPECT_EQ(engine::Prefs().GetString("ShanghaiWAITING_BUILDINGS"), "10001");
    EXPECT_EQ(StoredCity().buyCount, 1);
    // A kill now keeps it: the next run reads the stack from the store.
    BuildingStackManager::Instance().Reload();
    EXPECT_EQ(BuildingStackManager::Instance().GetStack(), std::vector<std::int32_t>{10001});
    // A freed slot takes it, and the store says so at once: the box in slot 3 is opened and
    // sold.
    Tap(SlotCentre(3));
    Frames(30);
    DragBetween(SlotCentre(3), TrashCentre());
    Frames(2);
    EXPECT_EQ(StoredId(3), 10001);
    // An emptied stack removes its key; no empty text is left in the store.
    EXPECT_FALSE(engine::Prefs().HasKey("ShanghaiWAITING_BUILDINGS"));
    EXPECT_EQ(StoredCity().buildings[3]->id, 10001);
}

TEST(WaitingBuildings, TheStoredStackReadsBackAndSkipsWhatIsNoId) {
    struct Case {
        const char* text;
        std::vector<std::int32_t> stack;
    };
    // In the last text the empty part, x, -4 and 10002 with its trailing space are dropped whole,
    // and the ids around them are kept: 10001 and 10003 remain.
    const Case cases[] = {
        {"", {}},
        {"10001", {10001}},
        {"10001,10007,10003", {10001, 10007, 10003}},
        {"10001,,x,-4,10002 ,10003", {10001, 10003}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BuildingStackManager::ParseStack(c.text), c.stack) << c.text;
    }
    EXPECT_EQ(BuildingStackManager::StackText({10001, 10007}), "10001,10007");
}

}  // namespace
}  // namespace wumble::testing

namespace wumble::testing {
namespace {

TEST_F(ShopScene, ANewLevelAboveFourOffersTheNextLevelUpForAVideoForTwentySeconds) {
    for (const bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "left alone");
        TearDown();
        SetUp();
        Place({{0, 10004}, {1, 10004}});
        record().discoverRebuild = 4;
        StoreCoins(1'000'000);
        Build();
        ASSERT_EQ(ShopState()["quickBuy"]["kind"], "coin");
        // The merge reaches level 5 for the first time since the rebuild.
        DragBetween(SlotCentre(0), SlotCentre(1));
        ASSERT_EQ(record().discoverRebuild, 5);
        EXPECT_EQ(ShopState()["quickBuy"]["kind"], "unlock");
        EXPECT_EQ(ShopState()["quickBuy"]["level"], 2);  // max(S, R − 3)
        if (!watched) {
            // 19 s is inside the twenty seconds and 20.5 s in total is past them, so the offer
            // ends between the two checks.
            Advance(19.0f);
            EXPECT_EQ(ShopState()["quickBuy"]["kind"], "unlock");
            Advance(1.5f);
            EXPECT_EQ(ShopState()["quickBuy"]["kind"], "coin");
            continue;
        }
        ads.videoPays = true;
        TapObject("QuikShop");
        EXPECT_EQ(ads.placements, std::vector<std::string>{"orchel_main_buy_p_R"});
        // The merge was dragged from slot 0 to slot 1, so slot 0 is free and takes the paid
        // building.
        EXPECT_EQ(StoredId(0), 10002);
        const auto stored =
            engine::json::Parse<ShopItemListModel>(engine::Prefs().GetString("ShanghaiShop"));
        ASSERT_TRUE(stored.has_value());
        // The list starts at level 1, so index 1 is level 2. The video sets the unlock flag and
        // leaves the count of coin purchases at 0.
        EXPECT_TRUE(stored->shopItemDataList[1].adUnlock);
        EXPECT_EQ(stored->shopItemDataList[1].buyTimes, 0);
        // The offer starts over with coins.
        EXPECT_EQ(ShopState()["quickBuy"]["kind"], "coin");
    }
}

}  // namespace
}  // namespace wumble::testing

namespace wumble::testing {
namespace {

// What the open shop page shows, one line per object of its rows in the list's order: the row
// and where it lies, then each object of it with whether it is shown, its text, whether its
// button takes taps, its picture and whether that is greyed.
std::vector<std::string> ShownRows(ShopScene& scene) {
    std::vector<std::string> lines;
    engine::GameObject* content = scene.Find("MonoShopManager/Content");
    if (content == nullptr) {
        ADD_FAILURE() << "the shop page has no list";
        return lines;
    }
    for (const auto& row : content->children()) {
        if (row->IsDestroyed() || !row->activeSelf()) {
            continue;
        }
        // The position is part of the text, so rows that show the same but lie elsewhere count as
        // different.
        const engine::Vec2 at = row->transform().WorldCenter();
        lines.push_back(row->name() + " at " + std::to_string(at.x) + "," + std::to_string(at.y));
        // Hidden objects get a line as well, so a part wrongly left on or off shows up as a
        // difference.
        row->VisitDepthFirst([&lines](const engine::GameObject& object) {
            std::string line = object.Path() + (object.activeSelf() ? " shown" : " hidden");
            if (const auto* text = object.GetComponent<engine::Text>()) {
                line += " \"" + text->text() + "\"";
            }
            if (const auto* button = object.GetComponent<engine::Button>()) {
                line += button->interactable() ? " taps" : " no taps";
            }
            if (const auto* image = object.GetComponent<engine::Image>()) {
                line += " picture " + (image->sprite() ? image->sprite()->name : "none") +
                        (image->grey() ? " grey" : "");
            }
            lines.push_back(std::move(line));
        });
    }
    return lines;
}

// The first line where two pages differ, both sides shown; empty when they show the same.
std::string FirstDifference(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    // Goes to the end of the longer page, so a line that just one of them has is reported against
    // (nothing).
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const std::string left = i < a.size() ? a[i] : "(nothing)";
        const std::string right = i < b.size() ? b[i] : "(nothing)";
        if (left != right) {
            return "line " + std::to_string(i) + ": " + left + " | " + right;
        }
    }
    return "";
}

TEST_F(ShopScene, APageOpenedAgainShowsWhatANewlyBuiltPageShows) {
    // The page is opened once, closed, the game changes while it is closed, and the page is
    // opened again; then its rows are destroyed and the page opened on the same game, so that it
    // builds every row anew. Both pages draw their ad rows from the same seed.
    constexpr std::uint64_t kAdRowSeed = 7;
    // The language lives in a singleton that outlasts the scene, so it is kept here and put back
    // in each case.
    const Lang language = WumbleStaticDataManager::Instance().CurrentLanguage();
    struct Case {
        const char* name;
        std::int64_t coins;
        std::function<void()> whileClosed;
        std::int32_t spawnLevel = 1;
    };
    // The first case starts with 1000 coins, below level 2's first price of 1680, and 1500 more
    // make 2500. The merge cases join two pieces of level 6 into level 7, which is S + 6 for S =
    // 1, where ad rows begin.
    const Case cases[] = {
        {"coins earned reach the price of level 2", 1000,
         [] { Service<CoinLedger>::Get().AddCoins(1500); }},
        {"two purchases on the quick-buy raise a price", 1'000'000,
         [this] {
             TapObject("QuikShop");
             TapObject("QuikShop");
         }},
        {"a merge discovers level 7, which brings ad rows", 1'000'000,
         [this] { DragBetween(SlotCentre(0), SlotCentre(1)); }},
        {"a video on the quick-buy unlocks the level below the discovery", 1'000'000,
         [this] {
             // The merge has to come first: reaching level 7 is what brings the unlock offer that
             // the tap then takes.
             DragBetween(SlotCentre(0), SlotCentre(1));
             ASSERT_EQ(ShopState()["quickBuy"]["kind"], "unlock");
             ads.videoPays = true;
             TapObject("QuikShop");
         }},
        {"the spawn level rises to 3", 1'000'000, [this] { city().SetSpawnLevel(3); }},
        {"the language changes", 1'000'000,
         [] { WumbleStaticDataManager::Instance().CurrentLanguage(Lang::th); }},
        {"a rebuild of the city brings the spawn level back from 3 to 1", 1'000'000,
         [this] { city().Rebuild(); }, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        Place({{0, 10006}, {1, 10006}});
        record().discoverRebuild = 6;
        record().spawnLevel = c.spawnLevel;
        StoreCoins(c.coins);
        Build();
        TapObject("OpenShop");
        const std::vector<std::string> before = ShownRows(*this);
        TapObject("MonoShopManager/Close");

        c.whileClosed();
        // Seeded after the change, which may draw random numbers itself, and again before the
        // other opening, so both draws start from the same state.
        engine::Random::Instance().Seed(kAdRowSeed);
        TapObject("OpenShop");
        const std::vector<std::string> again = ShownRows(*this);
        TapObject("MonoShopManager/Close");

        // Destroying the rows makes the next opening build them again; the frame run after it lets
        // the destruction take effect.
        for (const auto& row : Find("MonoShopManager/Content")->children()) {
            engine::Destroy(*row);
        }
        Frames(1);
        engine::Random::Instance().Seed(kAdRowSeed);
        TapObject("OpenShop");
        const std::vector<std::string> built = ShownRows(*this);
        // Put back after the last page is read, since that page must be built in the changed
        // language, and before the next case starts.
        WumbleStaticDataManager::Instance().CurrentLanguage(language);

        // Without a visible change the comparison below would pass even if the page were not
        // refreshed at all.
        EXPECT_NE(FirstDifference(again, before), "") << "the change shows nothing on the page";
        EXPECT_EQ(FirstDifference(again, built), "");
    }
}

}  // namespace
}  // namespace wumble::testing
