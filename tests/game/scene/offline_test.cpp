#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/core/event_define.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/economy/economy_module.hpp"
#include "game/economy/offline_earning.hpp"
#include "game/services/tutorial.hpp"
#include "tests/game/scene/shop_fixture.hpp"

namespace wumble::testing {
namespace {

// The main scene coming back after an absence: the stop time stored before the start, the
// away time announced to the board noted.
class OfflineScene : public ShopScene {
  protected:
    void SetUp() override {
        ShopScene::SetUp();
        // The offer's times count from the board's start, which the launch page would move.
        withLaunchPage = false;
        reopened.clear();
        reopen_ = EventManager::Instance().Connect(
            EventDefine::ReOpenGame, EventHandler::Bind<&OfflineScene::OnReOpen>(*this, life_));
    }
    void TearDown() override {
        reopen_.Disconnect();
        ShopScene::TearDown();
    }

    // Stores a stop time `seconds` before the check, which runs a second after the start (the
    // wall clock moves with the frames; the check comes a few frames past the second).
    static void StoreStop(std::int64_t seconds) {
        const engine::Clock& clock = engine::Clock::Instance();
        engine::Prefs().SetString(
            "LAST_STOP_TIMEShanghai",
            clock.FormatLocal(clock.NowUtcMilliseconds() - seconds * 1000 + 1000));
    }
    // Two producing pieces and a few boxes' worth of room; built, then past the check's wait.
    void Start() {
        Place({{0, 10003}, {1, 10002}});
        Build();
        Advance(1.1f);
    }
    [[nodiscard]] nlohmann::ordered_json Offer() {
        nlohmann::ordered_json state = nlohmann::ordered_json::object();
        AddOfflineState(state);
        return state["offline"];
    }

    std::vector<std::int32_t> reopened;

  private:
    void OnReOpen(void* /*sender*/, const ReOpenGameArgs* args) {
        reopened.push_back(args != nullptr ? args->seconds : -1);
    }
    EventConnection reopen_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

TEST_F(OfflineScene, AComebackOffersTheAwayTimesIncomeFromTenMinutesCappedAtTwenty) {
    struct Case {
        const char* name;
        std::optional<std::int64_t> awaySeconds;  // none: no stop time stored
        std::vector<std::int32_t> announced;
        std::optional<std::int64_t> offeredSeconds;
    };
    const Case cases[] = {
        {"first start", std::nullopt, {}, std::nullopt},
        {"9 min 59 s", 599, {599}, std::nullopt},
        {"10 min", 600, {600}, 600},
        {"3 h", 10'800, {10'800}, 1200},
        {"a stop time in the future", -300, {0}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.awaySeconds) {
            StoreStop(*c.awaySeconds);
        }
        Start();
        const std::int64_t income = city().GetIncrease();
        ASSERT_GT(income, 0);
        EXPECT_EQ(reopened, c.announced);
        if (!c.offeredSeconds) {
            EXPECT_TRUE(Offer().is_null());
            continue;
        }
        ASSERT_FALSE(Offer().is_null());
        EXPECT_EQ(Offer()["amount"], income * *c.offeredSeconds);
        EXPECT_EQ(Offer()["label"], CurrencyManager::GetSuffix(income * *c.offeredSeconds));
        EXPECT_EQ(CountAnalytics("Velmora_Offlinepop_Show"), 0);  // recorded by name only
    }
}

TEST_F(OfflineScene, AnAbsenceBelowTenMinutesStillFillsTheBoardWithItsBoxes) {
    StoreStop(599);
    Start();
    const std::int32_t before = PieceCount();
    Advance(1.2f);  // the board's catch-up waits a second after the announcement
    // 599 s at one box per 10 s, more than the 8 free slots.
    EXPECT_EQ(PieceCount(), before + 8);
    EXPECT_TRUE(Offer().is_null());
}

TEST_F(OfflineScene, AnUnreadableStopTimeOffersNothingAndPlacesNothing) {
    engine::Prefs().SetString("LAST_STOP_TIMEShanghai", "yesterday at noon");
    Start();
    Advance(1.2f);
    EXPECT_TRUE(reopened.empty());
    EXPECT_TRUE(Offer().is_null());
    EXPECT_EQ(PieceCount(), 2);
}

TEST_F(OfflineScene, TakingTheOfferPaysItOnceBackPaysNothingAndTheVideoDoubles) {
    struct Case {
        const char* button;
        bool videoPays;
        std::int64_t factor;  // of the offer, in coins added
        std::vector<std::string> notices;
    };
    const Case cases[] = {
        {"Hide", false, 1, {}},
        {"HideWithoutAddCoin", false, 0, {}},
        {"VideoDoubleIncome", true, 2, {}},
        {"VideoDoubleIncome",
         false,
         1,
         {"Umm...|Sorry, the video is not ready, please try again later."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + (c.videoPays ? " (video pays)" : ""));
        TearDown();
        SetUp();
        StoreStop(900);
        Start();
        ads.videoPays = c.videoPays;
        const std::int64_t offer = OfflineEarning::instance->coinsToAdd;
        ASSERT_GT(offer, 0);
        coinsAdded.clear();
        const std::int64_t before = StoredCoins();
        TapObject(std::string("OfflineEarning/") + c.button);
        EXPECT_TRUE(Offer().is_null());
        EXPECT_EQ(notices.notices, c.notices);
        // The coins reach the store at once; productions during the tap's frames come on top.
        std::int64_t fromOffer = 0;
        for (const std::int64_t added : coinsAdded) {
            fromOffer += added == offer * c.factor ? added : 0;
        }
        EXPECT_EQ(fromOffer, offer * c.factor);
        EXPECT_GE(StoredCoins() - before, offer * c.factor);
        // The window is closed for good: its buttons are out of reach.
        EXPECT_FALSE(Object("OfflineEarning/Hide")->activeInHierarchy());
    }
}

TEST_F(OfflineScene, APauseStoresTheStopTimeAndAResumeAfterTenMinutesOffers) {
    Start();
    ASSERT_TRUE(Offer().is_null());
    ASSERT_TRUE(runtime().Pause());
    const engine::Clock& clock = engine::Clock::Instance();
    EXPECT_EQ(engine::Prefs().GetString("LAST_STOP_TIMEShanghai"),
              clock.FormatLocal(clock.NowUtcMilliseconds()));
    // 699 s away, and the second the check waits after the resume.
    runtime().MoveWallClock(699'000);
    ASSERT_TRUE(runtime().Resume());
    Advance(1.1f);
    EXPECT_EQ(reopened, std::vector<std::int32_t>{700});
    ASSERT_FALSE(Offer().is_null());
    EXPECT_EQ(Offer()["amount"], city().GetIncrease() * 700);
}

}  // namespace
}  // namespace wumble::testing

namespace wumble::testing {
namespace {

// The tutorial keeps the player on the board: no offer and no catch-up while it is due or runs.
class TutorialDue final : public Tutorial::Null {
  public:
    bool due = false;
    bool running = false;
    bool ShouldTutorial() override { return due; }
    bool isInTutorial() override { return running; }
};

TEST_F(OfflineScene, TheTutorialHoldsBackTheOfferAndTheAnnouncement) {
    struct Case {
        const char* name;
        bool due;
        bool running;
    };
    for (const Case& c : {Case{"due at the start", true, false}, Case{"running", false, true}}) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        TutorialDue tutorial;
        tutorial.due = c.due;
        tutorial.running = c.running;
        const ServiceHandle<Tutorial> installed = Install<Tutorial>(tutorial);
        StoreStop(900);
        Start();
        if (c.due) {
            EXPECT_TRUE(reopened.empty());
            EXPECT_TRUE(Offer().is_null());
            continue;
        }
        // Came back while the tutorial runs: the resume holds back its check.
        reopened.clear();
        OfflineEarning::instance->HideWithoutAddCoin();
        ASSERT_TRUE(runtime().Pause());
        runtime().MoveWallClock(900'000);
        ASSERT_TRUE(runtime().Resume());
        Advance(1.2f);
        EXPECT_TRUE(reopened.empty());
        EXPECT_TRUE(Offer().is_null());
    }
}

}  // namespace
}  // namespace wumble::testing
