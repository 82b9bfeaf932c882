// The boosts and auto-merge as the main scene runs them: end times across restarts, what each
// boost changes, and the dialogs' buttons tapped through the pointer.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/clock.hpp"
#include "engine/core/random.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "game/board/auto_merge.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_house.hpp"
#include "game/board/merge_manager.hpp"
#include "game/core/count_down_timer.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/economy/boost_panels.hpp"
#include "game/economy/boosts_module.hpp"
#include "game/economy/buff_manager.hpp"
#include "game/economy/double_income.hpp"
#include "game/economy/double_reward_ui.hpp"
#include "game/economy/tv_ad.hpp"
#include "game/save/pref_keys.hpp"
#include "game/scene/boost_screens.hpp"
#include "game/scene/main_scene.hpp"
#include "game/services/ads.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/experiments.hpp"
#include "game/services/notices.hpp"
#include "game/services/service.hpp"
#include "game/services/tutorial.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/service_doubles.hpp"
#include "tests/support/virtual_runtime.hpp"

namespace wumble::testing {
namespace {

using Kind = BuffManager::Kind;
using nlohmann::ordered_json;

constexpr std::int64_t kStartMs = 1772359200000;  // 2026-03-01 10:00:00 UTC
constexpr std::string_view kVideoNotReady =
    "Umm...|Sorry, the video is not ready, please try again later.";

// Notes every coin income, then hands it to the ledger that was in force.
class CoinTap final : public CoinLedger {
  public:
    // Holds only a reference, so the wrapped ledger must outlive the tap.
    explicit CoinTap(CoinLedger& inner) : inner_(inner) {}
    void AddCoins(std::int64_t amount) override {
        added.push_back(amount);
        inner_.AddCoins(amount);
    }
    std::string GetSuffix(std::int64_t amount) override { return inner_.GetSuffix(amount); }
    void ResetCoins() override { inner_.ResetCoins(); }
    std::vector<std::int64_t> added;

  private:
    CoinLedger& inner_;
};

// The main scene in a headless runtime on a virtual clock over one store that outlives it, so a
// test can quit the game and start it again later on the wall clock; with doubles of the ads and
// the notices.
class BoostsScene : public ::testing::Test {
  protected:
    void SetUp() override {
        test::WorldOptions options;
        options.manualClock = false;
        world_.emplace(options);
        records_.emplace();
        // A fixed seed gives the same random draws on every run, so the range checks on chance
        // below cannot pass on one run and fail on the next.
        engine::Random::Instance().Seed(20261225);
        Start(kStartMs);
    }
    void TearDown() override {
        // Taken down in the reverse of the order in which it was built. The handle ends before the
        // tap it installed is destroyed, the screens are unregistered before the runtime that owns
        // their objects goes, and the world goes last because its city is used by everything above
        // it.
        coinsInstalled_.End();
        coins_.reset();
        screens_.clear();
        runtime_.reset();
        records_.reset();
        world_.reset();
    }

    // Empties the board and places unpacked level `level` pieces in `slots`; then starts again.
    void Board(const std::vector<std::pair<std::int32_t, std::int32_t>>& pieces) {
        for (std::int32_t i = 0; i < 25; ++i) {
            city().SetBuilding(i, nullptr);
        }
        for (const auto& [slot, level] : pieces) {
            city().SetBuilding(slot,
                               std::make_shared<Building>(10000 + level, true, ChestType::normal));
        }
        // The pieces went straight into the city's data, behind the back of the running scene.
        // Building the scene again makes it start from that data. The coin list starts empty again
        // too, because Start makes a new tap.
        Restart(0.0);
    }

    // Quits the game (its scene ends) and starts it `seconds` later on the wall clock.
    void Restart(double seconds) {
        // Read before the runtime is dropped, because the new runtime's clock starts from this
        // instant plus the gap. The world stays alive throughout, so the stored values carry over.
        const std::int64_t now = engine::Clock::Instance().NowUtcMilliseconds();
        coinsInstalled_.End();
        coins_.reset();
        screens_.clear();
        runtime_.reset();
        Start(now + static_cast<std::int64_t>(seconds * 1000.0));
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            runtime_->StepVirtualFrame();
        }
    }
    // A frame is a sixtieth of a second. Adding 0.5 rounds to the nearest frame, so a product that
    // lands just below a whole number does not lose one: 20.2 seconds are 1212 frames and 0.35
    // seconds are 21.
    void Advance(double seconds) { Frames(static_cast<int>(seconds * 60.0 + 0.5)); }

    // An object by a path whose every name is found anywhere below the one before, as the
    // console's `find` reads it.
    engine::GameObject& Object(std::string_view path) {
        // Walks down one name at a time: "TopBar/IncomeLabel" first finds TopBar below the root,
        // then IncomeLabel at any depth below TopBar. A name that is not found leaves null and
        // ends the loop.
        engine::GameObject* object = root_;
        std::string_view rest = path;
        while (object != nullptr && !rest.empty()) {
            const std::size_t slash = rest.find('/');
            object = object->FindDeep(rest.substr(0, slash));
            rest = slash == std::string_view::npos ? std::string_view{} : rest.substr(slash + 1);
        }
        // A missing object fails the test but does not stop it. The root is returned in its place
        // so that callers can use the reference without a null check.
        EXPECT_NE(object, nullptr) << path;
        return object != nullptr ? *object : *root_;
    }
    // Presses and releases at the object's centre, as the console's `tap` does.
    void Tap(std::string_view path) {
        engine::GameObject& object = Object(path);
        // A fatal check leaves only this helper, so after a failed tap the calling test still runs
        // its next lines.
        ASSERT_TRUE(object.activeInHierarchy()) << path;
        const engine::Vec2 at = object.transform().WorldCenter();
        // The press and the release fall in separate frames, so the runtime sees them one after
        // the other. Each tap therefore moves the clock by three frames, or 0.05 seconds, which is
        // why several checks below allow for a small drift.
        runtime_->ScriptPointerDown(at);
        Frames(1);
        runtime_->ScriptPointerUp(at);
        Frames(2);
    }
    // Asks for the state in the hierarchy, so an object that is active itself but sits under a
    // hidden parent counts as not shown.
    bool Shown(std::string_view path) { return Object(path).activeInHierarchy(); }
    std::string TextOf(std::string_view path) {
        // The text may sit on the object itself or on one below it, so the path can name a button
        // as well as its label.
        const auto* text = Object(path).GetComponentInChildren<engine::Text>();
        return text != nullptr ? text->text() : "";
    }

    ordered_json Boosts() {
        ordered_json state = ordered_json::object();
        AddBoostsState(state);
        return state["boosts"];
    }
    // Goes through Instance on each call, so it reads the manager of the current scene also after
    // a restart.
    static std::int64_t Left(Kind kind) { return BuffManager::Instance->SecondsLeft(kind); }

    CityManager& city() { return world_->city(); }
    std::vector<std::int64_t>& coinsAdded() { return coins_->added; }
    test::RecordLog& records() { return *records_; }
    engine::Runtime& runtime() { return *runtime_; }

  private:
    void Start(std::int64_t utcMs) {
        // The order matters: the scene is built inside the new runtime, the screens are registered
        // on its root, and two frames run before the tap goes in. The tap wraps the ledger that is
        // in force at that moment, so Get must come before Reset, or it would wrap itself. Coins
        // paid in those two frames are not noted.
        runtime_ = test::VirtualRuntime(utcMs);
        root_ = &scene::BuildMainScene(runtime_->scene());
        screens_ = scene::RegisterBoostScreens(*root_);
        Frames(2);
        coins_.emplace(Service<CoinLedger>::Get());
        coinsInstalled_.Reset(*coins_);
    }

    std::optional<test::GameWorld> world_;
    std::optional<test::RecordLog> records_;
    std::unique_ptr<engine::Runtime> runtime_;
    engine::GameObject* root_ = nullptr;
    std::vector<ScreenRegistration> screens_;
    std::optional<CoinTap> coins_;
    ServiceHandle<CoinLedger> coinsInstalled_;
};

// ---------------------------------------------------------------------------------------------
// End times

TEST_F(BoostsScene, EachBoostEndsAtItsEndTimeAcrossARestart) {
    struct Case {
        Kind kind;
        const char* member;
        std::int32_t seconds;
    };
    // Four different lengths, so that a boost reading another one's end time would show. They must
    // also rise from row to row: the second loop moves the clock to each end in turn, and an end
    // already passed would ask for a step back in time.
    const Case cases[] = {{Kind::DoubleIncome, "doubleIncome", 100},
                          {Kind::BetterBox, "betterBox", 200},
                          {Kind::FasterBox, "fasterBox", 300},
                          {Kind::AutoMerge, "autoMerge", 400}};
    BuffManager& boosts = *BuffManager::Instance;
    boosts.AddDoubleIncomeTime(100);
    boosts.AddBetterBoxTime(200);
    boosts.AddFasterBoxTime(300);
    boosts.AddAutoMergeTime(400.0f);

    // Closed for 60 seconds: the boosts ran on while the game was away.
    Restart(60.0);
    // This one reading serves the whole loop below, so all four boosts are compared at the same
    // moment.
    const ordered_json state = Boosts();
    for (const Case& c : cases) {
        // Stored to the second, so up to one second less than asked.
        EXPECT_GE(state[c.member].get<std::int64_t>(), c.seconds - 61) << c.member;
        EXPECT_LE(state[c.member].get<std::int64_t>(), c.seconds - 60) << c.member;
    }
    // Each one runs until the stored end and no longer, also after a second restart.
    for (const Case& c : cases) {
        // The end is read back from the store instead of being worked out from the seconds,
        // because the stored form drops the fraction of a second.
        const std::int64_t end = engine::Clock::Instance()
                                     .ParseLocal(engine::Prefs().GetString(
                                         BuffManager::Key(c.kind, city().currentCityName())))
                                     .value();
        const std::int64_t now = engine::Clock::Instance().NowUtcMilliseconds();
        // Stops half a second before the end. The two frames of the start use up about 0.03 of it,
        // and the 0.47 seconds left are rounded up to 1. The next restart, half a second later,
        // lands just past the end and gives 0.
        Restart(static_cast<double>(end - now) / 1000.0 - 0.5);
        EXPECT_EQ(Left(c.kind), 1) << c.member;
        Restart(0.5);
        EXPECT_EQ(Left(c.kind), 0) << c.member;
        EXPECT_EQ(Boosts()[c.member], 0) << c.member;
    }
}

TEST_F(BoostsScene, AMissingOrUnreadableEndTimeCountsAsEndedAndIsWrittenAsNow) {
    const std::string key = BuffManager::Key(Kind::DoubleIncome, city().currentCityName());
    struct Case {
        const char* name;
        std::optional<std::string> stored;
        bool logged;
    };
    const Case cases[] = {
        {"absent", std::nullopt, false},
        {"not a date", "soon", true},
        {"another form", "10:00:00 2026-03-01", true},
        {"empty", "", true},
    };
    for (const Case& c : cases) {
        if (c.stored) {
            engine::Prefs().SetString(key, *c.stored);
        } else {
            // No text in the row means that the key itself is missing.
            engine::Prefs().DeleteKey(key);
        }
        // The stored text is looked at when the scene starts, so the changed key takes effect only
        // with a restart.
        Restart(0.0);
        EXPECT_FALSE(BuffManager::Instance->HasDoubleIncome()) << c.name;
        EXPECT_FALSE(DoubleIncome::IsDoubleCoin) << c.name;
        const std::string written = engine::Prefs().GetString(key);
        const auto end = engine::Clock::Instance().ParseLocal(written);
        ASSERT_TRUE(end.has_value()) << c.name << ": " << written;
        // The clock has moved on by the two frames of the start, and the stored form drops
        // fractions, so the written time is at or before now and the boost stays off.
        EXPECT_LE(*end, engine::Clock::Instance().NowUtcMilliseconds()) << c.name;
        // Counted as absent, it adds from now.
        BuffManager::Instance->AddDoubleIncomeTime(60);
        EXPECT_EQ(Left(Kind::DoubleIncome), 60) << c.name;
        // Clears the 60 seconds just added, so that the next row begins without a running boost.
        BuffManager::Instance->ResetBuffWhenRebuild();
    }
}

TEST_F(BoostsScene, DoubleIncomeTurnsOnAndOffOnceWithTheIncomeChangeAndTheLabel) {
    int changes = 0;
    struct Counter {
        int& n;
        void On(void*, const EventArgs*) { ++n; }
    } counter{changes};
    const EventConnection listening = EventManager::Instance().Connect(
        EventDefine::IncreaseChange, EventHandler::Bind<&Counter::On>(counter));
    Board({{0, 4}});
    // The income label shows the city's increase times the boost's factor, so 1 stands for the
    // plain income and 2 for the doubled one.
    const auto label = [this](std::int64_t factor) {
        return std::to_string(city().GetIncrease() * factor) + "/s";
    };
    ASSERT_GT(city().GetIncrease(), 0);
    EXPECT_EQ(TextOf("TopBar/IncomeLabel"), label(1));
    // Setting up the board may already have raised the event; only the changes from here on are
    // counted.
    changes = 0;

    BuffManager::Instance->AddDoubleIncomeTime(30);
    Frames(1);
    EXPECT_TRUE(DoubleIncome::IsDoubleCoin);
    EXPECT_EQ(changes, 1);
    // The label follows the change by a frame or so. The countdown still reads 0:30 after these
    // three frames because a started second counts as a whole one.
    Frames(2);
    EXPECT_EQ(TextOf("TopBar/IncomeLabel"), label(2));
    EXPECT_EQ(TextOf("OpenDoubleInCome/doubleTimeText"), "0:30");
    EXPECT_FALSE(Shown("OpenDoubleInCome/doubleTip"));

    // A restart while it runs: the first frame turns it on once more.
    Restart(10.0);
    changes = 0;
    // The flag is static and survives the restart within one process. It is cleared by hand to
    // match a freshly started game, where the first frame has to find the running boost and switch
    // it on.
    DoubleIncome::IsDoubleCoin = false;
    Frames(1);
    EXPECT_TRUE(DoubleIncome::IsDoubleCoin);
    EXPECT_EQ(changes, 1);

    // 30 seconds were added, 10 passed while the game was closed and 25 more pass here, so the
    // boost ends within this stretch. The count of 2 is one switch on and one switch off, with no
    // repeats in the frames between.
    Advance(25.0);
    EXPECT_FALSE(DoubleIncome::IsDoubleCoin);
    EXPECT_EQ(changes, 2);
    Frames(2);
    EXPECT_EQ(TextOf("TopBar/IncomeLabel"), label(1));
    EXPECT_TRUE(Shown("OpenDoubleInCome/doubleTip"));
}

// ---------------------------------------------------------------------------------------------
// What each boost changes

TEST_F(BoostsScene, DoubleIncomePaysEveryProductionTwiceUntilItEnds) {
    Board({{0, 4}});
    const std::int64_t base = GetProductionOfLevel(4);
    BuffManager::Instance->AddDoubleIncomeTime(10);
    // Nine seconds stay inside the ten of the boost, so each payment noted so far must be doubled,
    // with no plain one mixed in.
    Advance(9.0);
    ASSERT_GE(coinsAdded().size(), 2u);
    for (const std::int64_t added : coinsAdded()) {
        EXPECT_EQ(added, base * 2);
    }
    coinsAdded().clear();
    // The boost still covers about the first second of this stretch, so early payments may be
    // doubled. Only the last one, long after the end, has to be the plain amount.
    Advance(10.0);
    ASSERT_GE(coinsAdded().size(), 3u);
    EXPECT_EQ(coinsAdded().back(), base);
}

TEST_F(BoostsScene, FasterBoxSpawnsEveryFiveSecondsOneLevelUp) {
    // From a start with an empty board: two boxes in 20 seconds without it; with it four, one
    // level above the spawn level.
    struct Case {
        bool faster;
        std::int32_t boxes;
        std::int32_t level;
    };
    for (const Case c : {Case{false, 2, 1}, Case{true, 4, 2}}) {
        // The boost is set before Board, whose restart then starts the spawner with the boost
        // already stored. Set afterwards, it would come into a wait that had begun at the slow
        // pace.
        BuffManager::Instance->ResetBuffWhenRebuild();
        if (c.faster) {
            BuffManager::Instance->AddFasterBoxTime(60);
        }
        Board({});
        // Four boxes at five-second steps end at 20 seconds, and two at ten-second steps do as
        // well. The extra 0.2 seconds let the last box land without leaving time for another.
        Advance(20.2);
        std::int32_t placed = 0;
        for (const auto& building : city().currentCity().buildings) {
            if (building && !building->IsEmpty()) {
                ++placed;
                EXPECT_EQ(building->id, 10000 + c.level) << c.faster;
            }
        }
        EXPECT_EQ(placed, c.boxes) << c.faster;
    }
}

TEST_F(BoostsScene, BetterBoxMakesAboutHalfOfTheNextBoxesGifts) {
    struct Case {
        bool better;
        int atLeast;
        int atMost;
    };
    // The player of the first rebuilds gets no gift boxes by chance: only the boost makes them.
    for (const Case c : {Case{false, 0, 0}, Case{true, 30, 70}}) {
        BuffManager::Instance->ResetBuffWhenRebuild();
        if (c.better) {
            BuffManager::Instance->AddBetterBoxTime(600);
        }
        int gifts = 0;
        // Each call draws the next box anew, so 100 draws need no waiting for real spawns. At even
        // odds about 50 are gifts with a standard deviation of 5, so the range from 30 to 70 is
        // four deviations to each side.
        for (int i = 0; i < 100; ++i) {
            HouseSpawner::instance->CheckNextNewHouse();
            gifts += HouseSpawner::instance->isNextMystery ? 1 : 0;
        }
        EXPECT_GE(gifts, c.atLeast) << c.better;
        EXPECT_LE(gifts, c.atMost) << c.better;
    }
}

// ---------------------------------------------------------------------------------------------
// Auto-merge

TEST_F(BoostsScene, AutoMergeMergesTheLowestPairIntoTheLowerSlotAtMostEveryThirdOfASecond) {
    // Two pairs at once: level 2 in slots 3 and 7, level 3 in slots 4 and 8. Merging by level must
    // take the first pair before the second, and the result in slot 3 then becomes a third level-3
    // piece.
    Board({{3, 2}, {7, 2}, {4, 3}, {8, 3}});
    const auto id = [this](std::size_t slot) { return city().currentCity().buildings[slot]->id; };
    BuffManager::Instance->AddAutoMergeTime(60.0f);
    int frames = 0;
    // The limit of 60 frames ends the wait after one second, so a merge that does not come fails
    // the checks below instead of hanging the run.
    while (id(7) != 0 && frames < 60) {
        Frames(1);
        ++frames;
    }
    EXPECT_EQ(id(3), 10003);
    EXPECT_EQ(id(7), 0);
    // The next pair is slots 3 and 4 (both level 3 now), not a moment earlier than 0.3 seconds.
    frames = 0;
    while (id(4) != 0 && frames < 60) {
        Frames(1);
        ++frames;
    }
    // 18 frames are 0.3 seconds. The count starts right after the frame of the first merge, so it
    // measures the gap between the two merges.
    EXPECT_GE(frames, 18);
    EXPECT_EQ(id(3), 10004);
    // The level-3 piece left has no partner; nothing more merges.
    Advance(2.0);
    EXPECT_EQ(id(8), 10003);
    EXPECT_EQ(id(3), 10004);
    // Each merge earns the level of the pieces it joins: 2 for the first and 3 for the second.
    EXPECT_EQ(city().GetExp(), 2 + 3);
    int merges = 0;
    for (const std::string& name : records().EventNames()) {
        merges += name == "Homepage_Merge_Click" ? 1 : 0;
    }
    EXPECT_EQ(merges, 2);
}

TEST_F(BoostsScene, AutoMergeWaitsWhileAPieceIsLiftedAndWithoutTheBoost) {
    // The level-6 piece has no partner, so holding it takes no pair off the board. If merging
    // stops, the lifted piece is the reason.
    Board({{0, 1}, {1, 1}, {2, 1}, {3, 1}, {9, 6}});
    const auto merged = [this] {
        int count = 0;
        for (std::int32_t slot : {0, 1, 2, 3}) {
            // The comparison adds 1 for each of the four slots that has become empty, and a merge
            // empties exactly one slot, so the sum is the number of merges.
            count += city().currentCity().buildings[static_cast<std::size_t>(slot)]->id == 0;
        }
        return count;
    };
    Advance(2.0);
    EXPECT_EQ(merged(), 0) << "no boost, no merge";

    BuffManager::Instance->AddAutoMergeTime(60.0f);
    const engine::Vec2 lifted = Object("ItemSlot_9").transform().WorldCenter();
    runtime().ScriptPointerDown(lifted);
    Advance(2.0);
    EXPECT_EQ(merged(), 0) << "the level-6 piece is held";
    runtime().ScriptPointerUp(lifted);
    // Back in its slot, the board merges again: three merges, 0.3 seconds apart.
    Advance(0.3);
    EXPECT_EQ(merged(), 1);
    Advance(2.0);
    // Four level-1 pieces allow three merges: two of level 1 give two level-2 pieces, and those
    // give one level-3 piece, which ends up in slot 0 as id 10003.
    EXPECT_EQ(merged(), 3);
    EXPECT_EQ(city().currentCity().buildings[0]->id, 10003);
}

TEST_F(BoostsScene, AutoMergeWaitsWhileTheMysteryDialogShowsOrTheTutorialRuns) {
    struct InTutorial final : Tutorial::Null {
        bool running = false;
        bool isInTutorial() override { return running; }
    } tutorial;
    // The handle has to stay in scope, since it keeps the tutorial installed for both cases. The
    // scene is built anew for each case and finds the same object.
    const auto tutorialInstalled = Install<Tutorial>(tutorial);
    struct Case {
        const char* name;
        bool mysteryShown;
        bool tutorialRuns;
    };
    for (const Case c : {Case{"mystery dialog", true, false}, Case{"tutorial", false, true}}) {
        Board({{0, 2}, {4, 2}});
        // Board has just rebuilt the scene, so the panel is created again in each round and handed
        // to the new AutoMerge component. Only its active state matters here; it needs no content.
        engine::GameObject& mystery = Object("Grid").parent()->CreateChild("MysteryPanel");
        Object("AutoMerge").GetComponent<AutoMerge>()->mysteryUIPanel = &mystery;
        mystery.SetActive(c.mysteryShown);
        tutorial.running = c.tutorialRuns;
        BuffManager::Instance->AddAutoMergeTime(60.0f);
        // Two seconds are enough for six attempts at 0.3 seconds each, so a pair that is still
        // there was held back and not merely early.
        Advance(2.0);
        EXPECT_EQ(city().currentCity().buildings[4]->id, 10002) << c.name;
        mystery.SetActive(false);
        tutorial.running = false;
        // The next attempt comes within 0.3 seconds.
        Advance(0.35);
        EXPECT_EQ(city().currentCity().buildings[4]->id, 0) << c.name;
        EXPECT_EQ(city().currentCity().buildings[0]->id, 10003) << c.name;
    }
}

TEST_F(BoostsScene, AutoMergeDialogFreeStartAfterItsCooldownAndTheIconWhileItRuns) {
    Board({});
    // The log already holds events from earlier steps. Only the names after this position belong
    // to the tap, and they must come in this order: the icon's click, then the dialog.
    const std::size_t before = records().EventNames().size();
    Tap("AutoMerge/autoMergeButton");
    ASSERT_TRUE(Shown("autoMergeDialog"));
    const std::vector<std::string> names = records().EventNames();
    EXPECT_EQ(
        std::vector<std::string>(names.begin() + static_cast<std::ptrdiff_t>(before), names.end()),
        (std::vector<std::string>{"Velmora_AutoMerge_Icon_Click",
                                  "Velmora_AutoMerge_Dialog_Show"}));
    // A new player's free cooldown runs its first 180 seconds: the button waits and counts.
    auto* free = Object("btn_autoMergeFree").GetComponent<engine::Button>();
    EXPECT_FALSE(free->interactable());
    // A few frames have already gone by, and this countdown drops the started second, so slightly
    // under 180 seconds reads 02:59. The boost's own label further down rounds up and still reads
    // 0:20.
    EXPECT_EQ(TextOf("text_freeMergeCooldown"), "02:59");
    // The tap lands on a button that is shown but not interactable, so it must start nothing.
    Tap("btn_autoMergeFree");
    EXPECT_EQ(Left(Kind::AutoMerge), 0);

    Advance(180.0);
    EXPECT_TRUE(free->interactable());
    EXPECT_FALSE(Shown("text_freeMergeCooldown"));
    Tap("btn_autoMergeFree");
    EXPECT_FALSE(Shown("autoMergeDialog"));
    EXPECT_EQ(Left(Kind::AutoMerge), 20);
    // 200 seconds of cooldown, 20 of them beside the boost.
    EXPECT_NEAR(AutoMerge::freeMergeCountDownTimer().seconds(), 200.0, 1.0);
    Frames(1);
    auto* icon = Object("AutoMerge/autoMergeButton").GetComponent<engine::Button>();
    EXPECT_FALSE(icon->interactable());
    EXPECT_TRUE(Shown("autoMergeTimeText"));
    EXPECT_EQ(TextOf("autoMergeTimeText"), "0:20");
    // Half a second more than the boost's 20 seconds, so the icon has come back by the time it is
    // checked.
    Advance(20.5);
    EXPECT_TRUE(icon->interactable());
    EXPECT_FALSE(Shown("autoMergeTimeText"));

    // The cooldown survives a restart.
    Restart(100.0);
    // Of the 200 seconds about 20 passed with the boost and 100 while the game was closed, so some
    // 80 are left at the least and the free start still has to wait.
    Tap("AutoMerge/autoMergeButton");
    EXPECT_FALSE(Object("btn_autoMergeFree").GetComponent<engine::Button>()->interactable());
}

TEST_F(BoostsScene, AutoMergeVideoGivesThreeMinutesOrTheNotice) {
    test::AdsDouble ads;
    test::NoticesDouble notices;
    const auto adsInstalled = Install<Ads>(ads);
    const auto noticesInstalled = Install<Notices>(notices);
    Tap("AutoMerge/autoMergeButton");
    Tap("CloseBtn");
    EXPECT_FALSE(Shown("autoMergeDialog"));
    EXPECT_EQ(records().EventNames().back(), "Velmora_AutoMerge_Dialog_Close_Click");
    // The failing video must come first. Once the boost runs, the icon no longer opens the dialog,
    // so a second round after a paid one could not reach the button.
    for (const bool pays : {false, true}) {
        ads.videoPays = pays;
        Tap("AutoMerge/autoMergeButton");
        Tap("ConfirmBtn");
        EXPECT_FALSE(Shown("autoMergeDialog")) << pays;
        EXPECT_EQ(Left(Kind::AutoMerge), pays ? 180 : 0) << pays;
    }
    EXPECT_EQ(ads.placements,
              (std::vector<std::string>{"orchel_auto_merge_R", "orchel_auto_merge_R"}));
    // Both rounds ask for the same placement, but only the failed one brings up a notice.
    EXPECT_EQ(notices.all, std::vector<std::string>{std::string(kVideoNotReady)});
    // While it runs the icon does not open the dialog.
    Tap("AutoMerge/autoMergeButton");
    EXPECT_FALSE(Shown("autoMergeDialog"));
}

// ---------------------------------------------------------------------------------------------
// Dialogs

TEST_F(BoostsScene, DoubleIncomeVideoAddsTwoHoursOrFourWhileItRuns) {
    test::AdsDouble ads;
    test::NoticesDouble notices;
    const auto adsInstalled = Install<Ads>(ads);
    const auto noticesInstalled = Install<Notices>(notices);
    struct Case {
        const char* name;
        std::int32_t leftBefore;
        bool pays;
        std::int64_t leftAfter;
        const char* offer;  // the offer shown when the dialog opens
    };
    // The gift depends on what is left when the dialog opens: with nothing left the video adds 2
    // hours, or 7200 seconds, and with 1800 seconds left it adds 4 hours, which makes 16200.
    const Case cases[] = {
        {"none left", 0, true, 2 * 3600, "give2HText"},
        {"half an hour left", 1800, true, 1800 + 4 * 3600, "give4HText"},
        {"video fails", 1800, false, 1800, "give4HText"},
    };
    for (const Case& c : cases) {
        BuffManager::Instance->ResetBuffWhenRebuild();
        if (c.leftBefore > 0) {
            BuffManager::Instance->AddDoubleIncomeTime(c.leftBefore);
        }
        ads.videoPays = c.pays;
        notices.all.clear();
        Tap("OpenDoubleInCome");
        ASSERT_TRUE(Shown("DoubleIncome")) << c.name;
        EXPECT_TRUE(Shown(c.offer)) << c.name;
        Tap("VideoAddTime");
        // The boost runs on during the taps, so the remaining time may be up to a second below the
        // exact sum.
        EXPECT_NEAR(static_cast<double>(Left(Kind::DoubleIncome)), static_cast<double>(c.leftAfter),
                    1.0)
            << c.name;
        EXPECT_EQ(Shown("DoubleIncome"), !c.pays) << c.name;
        EXPECT_EQ(notices.all.size(), c.pays ? 0u : 1u) << c.name;
        if (!c.pays) {
            // After a failed video the dialog stays open so that the player can try again. It is
            // closed by hand, which also checks the close button.
            Tap("DoubleIncome/Hide");
            EXPECT_FALSE(Shown("DoubleIncome")) << c.name;
        }
    }
    EXPECT_EQ(ads.placements.front(), "orchel_double_R");
}

TEST_F(BoostsScene, DoubleRewardPaysTheCoinsOnceMoreForAVideoOrClosesOnTake) {
    test::AdsDouble ads;
    test::NoticesDouble notices;
    const auto adsInstalled = Install<Ads>(ads);
    const auto noticesInstalled = Install<Notices>(notices);
    Board({});
    // No boxes come while the dialog waits, so that only its coins are paid.
    HouseSpawner::instance->timeToSpawnNewChest = 1.0e9f;
    HouseSpawner::instance->timer = 1.0e9f;
    auto* dialog = Object("DoubleRewardUI").GetComponent<DoubleRewardUI>();
    struct Case {
        std::int32_t source;
        bool pays;
        bool take;  // the take button instead of the video
        const char* placement;
        std::vector<std::int64_t> paid;
    };
    const Case cases[] = {
        {DoubleRewardUI::Task, true, false, "orchel_dailytask_double_claim_R", {500}},
        {DoubleRewardUI::Achievement, true, false, "orchel_achieve_double_claim_R", {500}},
        {DoubleRewardUI::Task, false, false, "orchel_dailytask_double_claim_R", {}},
        {DoubleRewardUI::Task, true, true, "", {}},
    };
    for (const Case& c : cases) {
        ads.videoPays = c.pays;
        ads.placements.clear();
        coinsAdded().clear();
        dialog->Open(500, c.source);
        Frames(1);
        EXPECT_FALSE(Shown("getBtn"));
        // The take button is held back at first and appears about five seconds after the dialog
        // opens; 5.1 seconds are 306 frames, just past that point.
        Advance(5.1);
        ASSERT_TRUE(Shown("getBtn"));
        Tap(c.take ? "getBtn" : "DoubleReward");
        // The 500 coins are the extra payment for the video. The dialog pays nothing itself when
        // the player takes the reward or the video fails, so the list stays empty there.
        EXPECT_EQ(coinsAdded(), c.paid) << c.placement;
        EXPECT_EQ(ads.placements.empty() ? "" : ads.placements.front(), c.placement);
        if (!c.take && !c.pays) {
            EXPECT_TRUE(Shown("DoubleRewardUI"));
            // A failed video leaves the dialog open, and the take button is then the way out. It
            // must be closed before the next row opens it again.
            Tap("getBtn");
        }
        EXPECT_FALSE(Shown("DoubleRewardUI"));
    }
    EXPECT_EQ(notices.all, std::vector<std::string>{std::string(kVideoNotReady)});
}

TEST_F(BoostsScene, TheTvHandsOutBoostsInTurnAndCountsEachDay) {
    // Checked before the double is installed, so this is the answer of the experiments that the
    // world starts with.
    EXPECT_FALSE(Shown("TvAd")) << "hidden while the experiment has no home ad";
    test::ExperimentsDouble experiments;
    experiments.homeAd = true;
    experiments.crazyModeLimit = false;
    const auto experimentsInstalled = Install<Experiments>(experiments);
    struct Case {
        std::int32_t rebuild;
        std::vector<Kind> turns;
    };
    // At rebuild 3 two boosts alternate, while at rebuild 6 BetterBox joins between them. The
    // fourth turn shows that the round wraps back: to FasterBox in the row of two, to AutoMerge in
    // the row of three.
    const Case cases[] = {
        {3, {Kind::AutoMerge, Kind::FasterBox, Kind::AutoMerge, Kind::FasterBox}},
        {6, {Kind::AutoMerge, Kind::BetterBox, Kind::FasterBox, Kind::AutoMerge}},
    };
    for (const Case& c : cases) {
        // Written before the restart, so that the new scene already starts with this number of
        // rebuilds.
        city().currentCity().discoverRebuild = c.rebuild;
        // A new day: the count starts again.
        Restart(86'400.0);
        ASSERT_TRUE(Shown("TvAd"));
        EXPECT_TRUE(Shown("tvbubble")) << c.rebuild;
        for (std::size_t i = 0; i < c.turns.size(); ++i) {
            // Without the reset, time from an earlier turn would still be running, and the check
            // that the other two boosts stand at 0 would fail.
            BuffManager::Instance->ResetBuffWhenRebuild();
            // The first turn of the day goes through the bubble and the later ones through the
            // icon. The bubble is gone once the turns are done.
            Tap(i == 0 ? "tvbubble" : "tvIcon");
            for (const Kind kind : {Kind::AutoMerge, Kind::BetterBox, Kind::FasterBox}) {
                // AutoMerge lasts three minutes and the two box boosts last two. A boost whose
                // turn it is not must stand at 0, so a turn that hands out two at once fails as
                // well.
                const std::int64_t expected = kind != c.turns[i]        ? 0
                                              : kind == Kind::AutoMerge ? 180
                                                                        : 120;
                EXPECT_EQ(Left(kind), expected) << "rebuild " << c.rebuild << ", turn " << i;
            }
            if (c.turns[i] == Kind::FasterBox) {
                EXPECT_TRUE(Shown("FasterBox")) << c.rebuild;
                EXPECT_TRUE(Shown("FasterBox/countDownTimeGameObject"));
                EXPECT_EQ(TextOf("FasterBox/RemainTimeText"), "00:02:00");
                // Both box boosts open their own panel, which is closed here so that the next tap
                // reaches the TV.
                Tap("FasterBox/Hide");
            }
            if (c.turns[i] == Kind::BetterBox) {
                EXPECT_TRUE(Shown("BetterBox")) << c.rebuild;
                Tap("BetterBox/Hide");
            }
        }
        EXPECT_FALSE(Shown("tvbubble"));
    }
}

TEST_F(BoostsScene, TheFasterBoxPanelShowsAsTheCrazyModeLimitSays) {
    test::ExperimentsDouble experiments;
    const auto experimentsInstalled = Install<Experiments>(experiments);
    auto* panel = Object("FasterBox").GetComponent<FasterBox>();
    struct Step {
        bool limited;
        bool countdown;
        bool fromGift;
        bool shows;
    };
    // In order: the limit lets the first tip through, then only count-downs.
    const Step steps[] = {
        {true, false, false, true},   {true, false, false, false}, {true, true, false, true},
        {false, false, false, false}, {false, false, true, true},
    };
    for (const Step& s : steps) {
        experiments.crazyModeLimit = s.limited;
        // Closes what the step before left open, so that a shown panel can only come from this
        // call. The steps still depend on one another: the second repeats the first exactly and is
        // refused only because the tip has been shown once.
        panel->Hide();
        panel->Show(s.countdown, s.fromGift);
        EXPECT_EQ(Shown("FasterBox"), s.shows) << s.limited << s.countdown << s.fromGift;
        if (s.shows) {
            // The panel has two faces, and exactly one is visible: the running countdown, or the
            // text on how long the boost lasts.
            EXPECT_EQ(Shown("FasterBox/countDownTimeGameObject"), s.countdown);
            EXPECT_EQ(Shown("FasterBox/lastTimeGameObject"), !s.countdown);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Idle hints

TEST_F(BoostsScene, IdleHintsComeAfterFiveSecondsWithoutATouchAndNotDuringAutoMerge) {
    // The pair of level-1 pieces gives the hint something to point at.
    Board({{0, 1}, {1, 1}});
    const auto hinting = [this] {
        // Either finger counts, as the hint can be drawn by the one or the other.
        return Shown("AFKTips/cameraFinger") || Shown("AFKTips/overlayFinger");
    };
    Advance(4.5);
    EXPECT_FALSE(hinting());
    Advance(1.0);
    EXPECT_TRUE(hinting());
    // A touch hides it and starts the wait again.
    const engine::Vec2 empty = Object("ItemSlot_7").transform().WorldCenter();
    runtime().ScriptPointerDown(empty);
    Frames(1);
    runtime().ScriptPointerUp(empty);
    Frames(1);
    EXPECT_FALSE(hinting());
    // Four seconds after the touch are still under the wait of five. If the touch had only hidden
    // the hint without starting the wait again, it would be back by now.
    Advance(4.0);
    EXPECT_FALSE(hinting());

    Advance(1.5);
    EXPECT_TRUE(hinting()) << "five seconds after the touch";

    runtime().ScriptPointerDown(empty);
    Frames(1);
    runtime().ScriptPointerUp(empty);
    BuffManager::Instance->AddAutoMergeTime(60.0f);
    // Ten seconds are twice the normal wait, so a hint would have had time to come.
    Advance(10.0);
    EXPECT_FALSE(hinting()) << "no hint while auto-merge runs";
}

TEST_F(BoostsScene, AFullBoardWithoutAPairShowsNoHintAndChecksAgain) {
    std::vector<std::pair<std::int32_t, std::int32_t>> pieces;
    // Slot 0 gets level 1 and slot 9 gets level 10, so no two pieces match. The check after Board
    // confirms that these ten pieces fill the open slots, which also keeps new boxes from making a
    // pair.
    for (std::int32_t slot = 0; slot < 10; ++slot) {
        pieces.emplace_back(slot, slot + 1);
    }
    Board(pieces);
    ASSERT_TRUE(HouseSpawner::instance->GetGridFull());
    auto* tips = Object("AFKTips").GetComponent<AFKTips>();
    for (int round = 0; round < 3; ++round) {
        // Each round outlasts the five-second wait, so a check falls due in every one. Finding no
        // pair must leave shouldTips set, or the hints would stay off for good after the first
        // fruitless look.
        Advance(5.1);
        EXPECT_EQ(tips->hint(), AFKTips::Hint::None) << round;
        EXPECT_TRUE(tips->shouldTips) << round;
    }
}

}  // namespace
}  // namespace wumble::testing
