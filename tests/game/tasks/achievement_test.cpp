// The achievement page played through the console's pointer: a card per kind at its tier, the
// claims of coin and spawn-level tiers, the double-reward dialog by group, the cards' order, the
// claims stored per city, and the table's bad rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/services/experiments.hpp"
#include "game/services/service.hpp"
#include "game/services/tutorial.hpp"
#include "game/tasks/achievement_manager.hpp"
#include "game/tasks/achievement_ui.hpp"
#include "tests/game/tasks/tasks_game.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble::testing {
namespace {

using nlohmann::json;

// The scene object whose tap opens the page. The red-dot test also looks up its child,
// "OpenAchi/redDot", by the same name.
constexpr const char* kOpen = "OpenAchi";

// The state's card of `kind`, or null.
json Card(const json& state, std::string_view kind) {
    // The first match is returned as a copy, so the result outlives a temporary state passed in.
    // Without a match the result is JSON null, and reading "tier" from such a temporary yields
    // null, which fails the comparison instead of passing by accident.
    for (const json& card : state["achievements"]) {
        if (card["kind"] == kind) {
            return card;
        }
    }
    return json();
}

// Reads the stored claim of tier `id` directly from the preferences, past the page. A tier never
// written reads 0, the same as one that a rebuild has unclaimed. The city's name is part of the
// key, so this covers Shanghai alone.
std::int32_t Claim(std::int32_t id) {
    return engine::Prefs().GetInt("Shanghai_achi_" + std::to_string(id), 0);
}

// Changes a single answer of the null tutorial, so a test can put the claim inside a tutorial
// without running one.
class TutorialRunning final : public Tutorial::Null {
  public:
    bool isInTutorial() override { return true; }
};

class AchievementPage : public TasksGame {};

TEST_F(AchievementPage, ACoinTierPaysTwiceItsRewardOnTheIncomeAndTheCardMovesToTheNextTier) {
    PlacePieces(3, 2);
    // Meets the first tier's target of 5 exactly, and is half of the second tier's 10. One claim
    // therefore moves the card to a tier that is not yet claimable.
    record().discoverRebuild = 5;
    Start();
    const std::int64_t income = city().GetIncrease();
    // With an income of 0 every expected payment below would be 0 as well, and the amounts could
    // no longer tell a right reward from a wrong one.
    ASSERT_GT(income, 0);
    Tap(kOpen);
    ASSERT_TRUE(Shown("AchievementUI/panel"));
    EXPECT_EQ(TextOf("AchievementItem_1/titleText"), "Discover a level 5 wumble");
    EXPECT_EQ(TextOf("AchievementItem_1/progressText"), "5/5");
    // The tier's reward is 120 and the page offers it doubled: at an income of 10 the button would
    // read 120 × 10 × 2 = 2400, in the ledger's short form.
    EXPECT_EQ(TextOf("AchievementItem_1/rewardBtn/rewardText"),
              Service<CoinLedger>::Get().GetSuffix(120 * income * 2));
    EXPECT_FALSE(Shown("AchievementItem_1/rewardADBtn"));
    const json before = Card(State(), "Discover");
    EXPECT_EQ(before["tier"], 1001);
    EXPECT_EQ(before["claimable"], true);
    // Stars stand for claimed tiers and count from 0, so none shows before the first claim and
    // star0 alone shows after it.
    EXPECT_FALSE(Shown("AchievementItem_1/star0"));

    Tap("AchievementItem_1/rewardBtn");
    EXPECT_EQ(Paid(120 * income * 2), 1);
    EXPECT_EQ(Claim(1001), 1);
    EXPECT_EQ(Claim(1002), 0);
    EXPECT_EQ(TextOf("AchievementItem_1/titleText"), "Discover a level 10 wumble");
    EXPECT_EQ(TextOf("AchievementItem_1/progressText"), "5/10");
    EXPECT_TRUE(Shown("AchievementItem_1/star0"));
    EXPECT_FALSE(Shown("AchievementItem_1/star1"));
    const json after = Card(State(), "Discover");
    EXPECT_EQ(after["tier"], 1002);
    EXPECT_EQ(after["progress"], 5);
    EXPECT_EQ(after["target"], 10);
    EXPECT_EQ(after["claimable"], false);

    // The next tier's button waits for its target: a second tap pays nothing.
    Tap("AchievementItem_1/rewardBtn");
    EXPECT_EQ(Paid(120 * income * 2), 1);
    // Both amounts are checked, since a tap wrongly accepted could pay the old tier again or pay
    // the new one early.
    EXPECT_EQ(Paid(240 * income * 2), 0);
    // Reopened, the page starts from the stored claims.
    Tap("AchievementUI/Close");
    EXPECT_FALSE(Shown("AchievementUI/panel"));
    Tap(kOpen);
    EXPECT_EQ(TextOf("AchievementItem_1/titleText"), "Discover a level 10 wumble");
}

TEST_F(AchievementPage, ASpawnLevelTierRaisesTheSpawnLevelAndPaysNoCoins) {
    PlacePieces(0, 1);
    record().maxLevel = 8;
    Start();
    Tap(kOpen);
    // A spawn-level tier puts its claim on rewardADBtn and hides rewardBtn, the reverse of the
    // coin tier in the test above.
    EXPECT_FALSE(Shown("AchievementItem_2/rewardBtn"));
    EXPECT_EQ(TextOf("AchievementItem_2/rewardADBtn/rewardADText"), "Spawn level 2 fish");
    EXPECT_EQ(Card(State(), "Level")["tier"], 2001);
    // The starting level has to be known, or finding 2 after the tap would not prove that the
    // claim raised it.
    ASSERT_EQ(city().currentCity().spawnLevel, 1);

    Tap("AchievementItem_2/rewardADBtn");
    EXPECT_EQ(city().currentCity().spawnLevel, 2);
    EXPECT_EQ(Claim(2001), 1);
    // The whole payment list is checked rather than one amount, so a payment of any size fails the
    // test.
    EXPECT_TRUE(coinsAdded.empty());
    EXPECT_FALSE(Shown("DoubleRewardUI"));
    EXPECT_EQ(Card(State(), "Level")["tier"], 2002);
    EXPECT_EQ(TextOf("AchievementItem_2/rewardADBtn/rewardADText"), "Spawn level 3 fish");
}

TEST_F(AchievementPage,
       TheDoubleRewardDialogFollowsACoinClaimOnlyForGroupsBAndAOutsideTheTutorial) {
    struct Case {
        UserGroup group;
        bool tutorial;
        bool dialog;
    };
    for (const Case& c : {Case{UserGroup::D, false, false}, Case{UserGroup::C, false, false},
                          Case{UserGroup::B, false, true}, Case{UserGroup::A, false, true},
                          Case{UserGroup::A, true, false}}) {
        SCOPED_TRACE(std::string(UserGroupName(c.group)) + (c.tutorial ? " in the tutorial" : ""));
        // All cases share one fixture object, so each ends the previous world and starts a new
        // one; otherwise the BuyCount claim stored by one case would change the tier seen by the
        // next. The framework's own SetUp is matched by the first TearDown here, and the last
        // SetUp by the framework's TearDown.
        TearDown();
        SetUp();
        PlacePieces(2, 1);
        record().buyCount = 10;
        Start();
        // The double is declared before its handle, so at the end of each pass the handle is
        // destroyed first and never refers to a double that is gone. The tutorial pair below keeps
        // the same order.
        test::ExperimentsDouble experiments;
        experiments.group = c.group;
        const auto groups = Install<Experiments>(experiments);
        TutorialRunning tutorial;
        // The optional keeps the installation alive past the `if` block, through the taps and
        // checks that depend on it.
        std::optional<ServiceHandle<Tutorial>> running;
        if (c.tutorial) {
            running.emplace(Install<Tutorial>(tutorial));
        }
        const std::int64_t coins = 60 * city().GetIncrease() * 2;
        Tap(kOpen);
        Tap("AchievementItem_3/rewardBtn");
        EXPECT_EQ(Paid(coins), 1);
        EXPECT_EQ(Shown("DoubleRewardUI"), c.dialog);
        if (c.dialog) {
            EXPECT_EQ(TextOf("DoubleRewardUI/coinText"),
                      "+" + Service<CoinLedger>::Get().GetSuffix(coins));
        }
        // From the tutorial the coin claim also closes the page.
        EXPECT_EQ(Shown("AchievementUI/panel"), !c.tutorial);
    }
}

TEST_F(AchievementPage, ClaimableCardsRiseToTheTopAndTheVideoCardsComeLast) {
    PlacePieces(2, 1);
    record().discoverRebuild = 5;  // Discover claimable
    record().buyCount = 10;        // BuyCount claimable, after Discover
    Start();
    Tap(kOpen);
    ASSERT_NE(AchievementUI::instance, nullptr);
    std::vector<std::string> order;
    // The number in each name is the kind's enum value, not its place: Discover is 1, and
    // GotBuilding10 and GotBuilding20 are 18 and 28. The starting order 1, 2, 3, 4, 6, 7, 18, 28,
    // 8 first has 1 moved to the top, where it already is, and then 3, which gives 3, 1, 2 and so
    // on.
    for (const AchievementItem* item : AchievementUI::instance->items()) {
        order.push_back(item->gameObject().name());
    }
    // Table order by kind (the video kind last); each claimable card moved to the top in turn.
    EXPECT_EQ(order, (std::vector<std::string>{
                         "AchievementItem_3", "AchievementItem_1", "AchievementItem_2",
                         "AchievementItem_4", "AchievementItem_6", "AchievementItem_7",
                         "AchievementItem_18", "AchievementItem_28", "AchievementItem_8"}));
    std::vector<std::string> kinds;
    // The state is held in a local because a loop directly over a member of the temporary would
    // read it after its destruction.
    const json state = State();
    for (const json& card : state["achievements"]) {
        kinds.push_back(card["kind"]);
    }
    // Calling back() on an empty vector is undefined, so the test has to stop here if there are no
    // cards.
    ASSERT_FALSE(kinds.empty());
    EXPECT_EQ(kinds.back(), "WatchADs");
    EXPECT_FALSE(Shown("AchievementItem_8/starGroup"));
    EXPECT_TRUE(Shown("AchievementItem_8/videoIcon"));
    EXPECT_FALSE(Shown("AchievementItem_8/icon"));
}

TEST_F(AchievementPage, TheLastTierOfAKindStaysShownAsClaimedWithEveryStar) {
    PlacePieces(2, 1);
    record().openNormal = 600;
    // The three lower claims are stored before the start, so the page opens on 5004, the last tier
    // of its kind.
    for (const std::int32_t id : {5001, 5002, 5003}) {
        engine::Prefs().SetInt("Shanghai_achi_" + std::to_string(id), 1);
    }
    Start();
    const std::int64_t coins = 480 * city().GetIncrease() * 2;
    Tap(kOpen);
    EXPECT_EQ(Card(State(), "OpenNormal")["tier"], 5004);
    // The icon's number follows the claims already made: 3 here, and 4 once the page is reopened
    // after the last claim.
    EXPECT_EQ(TextOf("AchievementItem_6/iconText"), "3");
    Tap("AchievementItem_6/rewardBtn");
    EXPECT_EQ(Claim(5004), 1);
    EXPECT_EQ(Paid(coins), 1);
    const json card = Card(State(), "OpenNormal");
    EXPECT_EQ(card["tier"], 5004);
    // There is no next tier to move to, so the card keeps id 5004, and it is this flag that tells
    // a claimed last tier from one still waiting.
    EXPECT_EQ(card["claimable"], false);
    for (int star = 0; star < 4; ++star) {
        EXPECT_TRUE(Shown("AchievementItem_6/star" + std::to_string(star))) << star;
    }
    EXPECT_FALSE(Shown("AchievementItem_6/star4"));
    // The claimed last tier's button no longer reacts.
    Tap("AchievementItem_6/rewardBtn");
    EXPECT_EQ(Paid(coins), 1);
    Tap("AchievementUI/Close");
    Tap(kOpen);
    EXPECT_EQ(Card(State(), "OpenNormal")["tier"], 5004);
    EXPECT_EQ(TextOf("AchievementItem_6/iconText"), "4");
    EXPECT_TRUE(Shown("AchievementItem_6/star3"));
}

TEST_F(AchievementPage, EachKindsProgressIsItsCounterOfTheCity) {
    PlacePieces(0, 1);
    City& c = record();
    // Every counter gets a different value, so a kind that reads its neighbour's counter shows a
    // wrong number instead of passing.
    c.discoverRebuild = 3;
    c.maxLevel = 4;
    c.buyCount = 5;
    c.mergeCount = 6;
    c.openNormal = 7;
    c.openMystery = 8;
    c.watchVideoCount = 9;
    c.BuildingGot[9] = 11;   // level 10
    c.BuildingGot[19] = 12;  // level 20
    c.BuildingGot[10] = 99;  // level 11: no kind of the table counts it
    Start();
    const json state = State();
    const std::vector<std::pair<const char*, int>> expected = {
        {"Discover", 3},   {"Level", 4},          {"BuyCount", 5},
        {"MergeCount", 6}, {"OpenNormal", 7},     {"OpenMystery", 8},
        {"WatchADs", 9},   {"GotBuilding10", 11}, {"GotBuilding20", 12}};
    // The loop below looks up just the expected kinds; comparing the size is what catches an extra
    // card, such as one for the level 11 count of 99.
    ASSERT_EQ(state["achievements"].size(), expected.size());
    for (const auto& [kind, progress] : expected) {
        EXPECT_EQ(Card(state, kind)["progress"], progress) << kind;
    }
    // TapTap has no card but still has progress: it answers 6, the number given to mergeCount
    // above. None and a value outside the enum answer 0.
    EXPECT_EQ(AchievementManager::GetAchiProgressByType(AchievementType::TapTap), 6);
    EXPECT_EQ(AchievementManager::GetAchiProgressByType(AchievementType::None), 0);
    EXPECT_EQ(AchievementManager::GetAchiProgressByType(static_cast<AchievementType>(99)), 0);
}

TEST_F(AchievementPage, AClaimTheCoinsCannotHoldPaysUpToTheCapAndIsCountedOnce) {
    PlacePieces(2, 1);
    record().discoverRebuild = 5;
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    // Leaves room for 5 more coins, less than the claim's reward, so the sum must stop at the
    // largest 64-bit value instead of overflowing. It is stored as text because the number does
    // not fit a 32-bit preference.
    engine::Prefs().SetString("ShanghaiCOINS", std::to_string(kMax - 5));
    Start();
    Tap(kOpen);
    Tap("AchievementItem_1/rewardBtn");
    EXPECT_EQ(StoredCoins(), kMax);
    EXPECT_EQ(Claim(1001), 1);
    // Taken after the claim, so the comparison at the end shows that closing and reopening the
    // page does not pay out the part that did not fit.
    const std::size_t payments = coinsAdded.size();
    Tap("AchievementUI/Close");
    Tap(kOpen);
    EXPECT_EQ(Card(State(), "Discover")["tier"], 1002);
    EXPECT_EQ(coinsAdded.size(), payments);
}

TEST_F(AchievementPage, TheRedDotLightsWithinASecondOfAClaimableTierAndGoesWithItsClaim) {
    PlacePieces(2, 1);
    record().discoverRebuild = 4;
    Start();
    // Longer than the one-second check, so the dot has had its chance to light at 4 of 5 and its
    // absence means something.
    Advance(1.5);
    EXPECT_FALSE(Shown("OpenAchi/redDot"));
    // The counter is written straight into the city's record with no game event, which leaves the
    // periodic check as the way for the dot to find it.
    record().discoverRebuild = 5;
    Advance(1.0);
    EXPECT_TRUE(Shown("OpenAchi/redDot"));
    Tap(kOpen);
    Tap("AchievementItem_1/rewardBtn");
    Tap("AchievementUI/Close");
    Advance(1.0);
    EXPECT_FALSE(Shown("OpenAchi/redDot"));
}

TEST_F(AchievementPage, ARebuildUnclaimsTheCurrentTiersOnlyAndRestartsTheQuests) {
    PlacePieces(2, 1);
    // Sets up the two situations a rebuild must tell apart: Discover has a claimed tier below its
    // current one, 1002, while OpenNormal is claimed to the end and still shows 5004.
    for (const std::int32_t id : {1001, 5001, 5002, 5003, 5004}) {
        engine::Prefs().SetInt("Shanghai_achi_" + std::to_string(id), 1);
    }
    engine::Prefs().SetInt("QUEST_CURRENT_IDShanghai", 5);
    engine::Prefs().SetInt("QUEST_CURRENT_PERCENTShanghai", 4);
    Start();
    ASSERT_EQ(Card(State(), "OpenNormal")["tier"], 5004);
    city().Rebuild();
    // The shown last tier is open again; every lower tier keeps its claim.
    EXPECT_EQ(Claim(5004), 0);
    for (const std::int32_t id : {1001, 5001, 5002, 5003}) {
        EXPECT_EQ(Claim(id), 1) << id;
    }
    const json state = State();
    EXPECT_EQ(Card(state, "Discover")["tier"], 1002);
    EXPECT_EQ(Card(state, "OpenNormal")["tier"], 5004);
    // Open again does not mean claimable: the claim is gone, as checked above, but the target must
    // be reached anew, and this test never raises openNormal.
    EXPECT_EQ(Card(state, "OpenNormal")["claimable"], false);
    // A braced list of pairs that start with strings builds a JSON object, and the comparison
    // ignores key order. The stored quest 5 at 4 has gone back to quest 1 at 0.
    EXPECT_EQ(state["quest"], json({{"id", 1}, {"percent", 0}}));
}

TEST_F(AchievementPage, OpeningAndClaimingRecordTheirEventsWithTheTiersIdAndLevel) {
    PlacePieces(2, 1);
    record().discoverRebuild = 5;
    Start();
    // Discards the events recorded during the start, so the first comparison sees those of opening
    // the page alone.
    Run("events");
    // The analytics events since the last call: each name, with "num" and "times" when given.
    const auto events = [this] {
        std::vector<std::string> seen;
        const json answer = Run("events");
        for (const json& event : answer["events"]) {
            if (event["kind"] != "analytics") {
                continue;
            }
            std::string line = event["name"].get<std::string>();
            const json& params = event["params"];
            // Reading a missing key from a const JSON object is an error, so "num" is tested
            // first; "times" is expected to come with it.
            if (params.contains("num")) {
                line += " " + params["num"].dump() + "/" + params["times"].dump();
            }
            seen.push_back(line);
        }
        return seen;
    };
    Tap(kOpen);
    EXPECT_EQ(events(),
              (std::vector<std::string>{"Velmora_Achievement_Click", "Velmora_Achievementpage_Show",
                                        "Velmora_Achievementpage_Claim_Show 1001/1"}));
    Tap("AchievementItem_1/rewardBtn");
    // The first call has already consumed the opening events. The claim adds its click and then
    // the show event of the tier that replaces it, without the page being reopened.
    EXPECT_EQ(events(), (std::vector<std::string>{"Velmora_Achievementpage_Claim_Click 1001/1",
                                                  "Velmora_Achievementpage_Claim_Show 1002/2"}));
}

TEST(AchievementReward, CoinsSaturateAndANegativeRewardOrBasePaysNothing) {
    constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
    struct Case {
        std::int32_t reward;
        std::int32_t rewardType;
        std::int64_t base;
        std::int64_t coins;
    };
    // Coins are reward × base × 2: 3 × 1000 × 2 = 6000. With 120 the first product already
    // overflows; with reward 1 and a base just over half the maximum, only the doubling does. A
    // type 2 row pays no coins, whatever its reward.
    for (const Case& c :
         {Case{3, 1, 1000, 6000}, Case{120, 1, kMax / 100, kMax}, Case{1, 1, kMax / 2 + 1, kMax},
          Case{-4, 1, 1000, 0}, Case{3, 1, -1000, 0}, Case{5, 2, 1000, 0}}) {
        AchievementSData row;
        row.reward = c.reward;
        row.rewardType = c.rewardType;
        EXPECT_EQ(AchievementManager::CoinReward(row, c.base), c.coins)
            << c.reward << " × " << c.base << " type " << c.rewardType;
    }
}

// Rows of a table that the manager leaves out, each with a log line, while the rest load.
TEST(AchievementTable, BadRowsAreLeftOutWithALogLineAndTheRestLoad) {
    test::GameWorld world;
    const auto row = [](std::int32_t id, std::string type, std::int32_t reward,
                        std::int32_t rewardType) {
        AchievementSData r;
        r.id = id;
        r.type = std::move(type);
        r.level = 1;
        r.reward = reward;
        r.rewardType = rewardType;
        r.target = 1;
        return r;
    };
    // Row 3 misspells its kind, row 5 returns to Discover after Level has begun, and row 6 has an
    // unknown reward type. Rows 7 and 8 ask for spawn levels 0 and 51, just outside the accepted
    // range, and row 10 names a level that has no kind, unlike row 9.
    const std::vector<AchievementSData> table = {
        row(1, "Discover", 10, 1),      row(2, "Discover", 10, 1),
        row(3, "Dicsover", 10, 1),      row(4, "Level", 2, 2),
        row(5, "Discover", 10, 1),      row(6, "BuyCount", 10, 3),
        row(7, "MergeCount", 0, 2),     row(8, "MergeCount", 51, 2),
        row(9, "GotBuilding35", 10, 1), row(10, "GotBuilding36", 10, 1),
    };
    std::vector<const AchievementSData*> rows;
    // The loop variable must be a reference: the address of a copy would be dead after each pass.
    for (const AchievementSData& r : table) {
        rows.push_back(&r);
    }
    // Capturing has to start before the table is loaded, since the warnings are logged during the
    // load.
    engine::log::Capture log;
    AchievementManager& manager = AchievementManager::Instance();
    manager.UseTable(rows);
    std::vector<std::int32_t> kept;
    for (const AchievementSData* r : manager.rows()) {
        kept.push_back(r->id);
    }
    EXPECT_EQ(kept, (std::vector<std::int32_t>{1, 2, 4, 9}));
    for (const char* id : {"3", "5", "6", "7", "8", "10"}) {
        EXPECT_TRUE(log.Contains(engine::log::Level::Warn,
                                 std::string("achievement ") + id + " is left out"))
            << id;
    }
    // The list has one entry per kind, not per row: Discover's rows 1 and 2 share one, and Level
    // and GotBuilding35 add the other two.
    EXPECT_EQ(manager.GetCurrentAchiList().size(), 3u);
    // The singleton was given pointers to this test's local rows, so it is ended before they go
    // out of scope and later tests start with a new one.
    AchievementManager::DestroyInstance();
}

TEST(AchievementKinds, NamesAndCreatureLevelsOfEveryKind) {
    struct Case {
        const char* name;
        std::int32_t value;
        std::int32_t level;
    };
    // Levels 1 to 20 have consecutive values, 8 plus the level, so GotBuilding20 is 28. After that
    // only some levels have a kind and the values simply continue, 29 for level 30 and 30 for
    // level 35, so the level cannot be computed from the value by one formula.
    for (const Case& c : {Case{"None", 0, 0}, Case{"WatchADs", 8, 0}, Case{"GotBuilding1", 9, 1},
                          Case{"GotBuilding20", 28, 20}, Case{"GotBuilding30", 29, 30},
                          Case{"GotBuilding35", 30, 35}, Case{"GotBuilding42", 31, 42},
                          Case{"GotBuilding50", 32, 50}}) {
        const auto type = ParseAchievementType(c.name);
        // Stops before the optional is dereferenced, which would be undefined for a name that did
        // not parse.
        ASSERT_TRUE(type.has_value()) << c.name;
        EXPECT_EQ(static_cast<std::int32_t>(*type), c.value) << c.name;
        EXPECT_EQ(GotBuildingLevel(*type), c.level) << c.name;
        EXPECT_EQ(AchievementTypeName(*type), c.name);
    }
    // Names must match exactly, including case, and a level without its own kind, such as 21 or 0,
    // is refused rather than rounded to a neighbour.
    for (const char* bad : {"GotBuilding21", "watchads", "", "GotBuilding0"}) {
        EXPECT_FALSE(ParseAchievementType(bad).has_value()) << bad;
    }
}

}  // namespace
}  // namespace wumble::testing
