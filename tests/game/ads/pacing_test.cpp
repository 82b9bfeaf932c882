// The interstitials paced at three moments of play, the one-time hint to organic players and the
// launch rule, through the Ads service as the game's callers ask.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/ads/ads.hpp"
#include "game/ads/cp_ad_manager.hpp"
#include "game/ads/inter_ad_delegate.hpp"
#include "game/tasks/notice_ui.hpp"
#include "tests/game/ads/ads_fixture.hpp"

namespace wumble::testing {
namespace {

using ads::InterAdDelegate;
using ::testing::ElementsAre;
using ::testing::IsEmpty;

// The two web moments differ in one call: WebCloseNotReady leaves out ReadyForWebCloseInterAd, as
// if no page had been opened.
enum class Moment { DialogClose, WebClose, WebCloseNotReady, CashGain };

// One row of the pacing table: the moment and the player's situation, then what must be shown and
// when the close action must run.
struct PacingCase {
    const char* name;
    Moment moment;
    UserGroup group;
    // Without a value the remote intervals count as unreadable, and the in-app ones apply.
    std::optional<AdIntervalBean> interval;
    double sinceLast;   // seconds since the last paced interstitial
    const char* shown;  // the placement shown, or nullptr
    // True when the close action runs inside the try itself. A refused dialog or cash try does so,
    // letting the game go on; a refused web try does not run it.
    bool closedAtOnce;
};

// In the table group B waits for the second number and group A for the third. With these values B
// is refused at 59 s and served at 60 s, while A is refused at 29 s and served at 30 s, so
// reaching the limit exactly is enough.
constexpr AdIntervalBean kRemote{180, 60, 30};

// Sets the paced time back by each row's `sinceLast`, makes one try and checks three things:
// whether the close action ran at once, which placement shows, and whether the paced time moved.
TEST(Pacing, AnInterstitialIsDueByGroupAndIntervalAtEachMoment) {
    const PacingCase cases[] = {
        {"dialog, A after its interval", Moment::DialogClose, UserGroup::A, kRemote, 30.0,
         "orchel_popup_close_F", false},
        {"dialog, A too soon", Moment::DialogClose, UserGroup::A, kRemote, 29.0, nullptr, true},
        {"dialog, B 59 s after", Moment::DialogClose, UserGroup::B, kRemote, 59.0, nullptr, true},
        {"dialog, B 60 s after", Moment::DialogClose, UserGroup::B, kRemote, 60.0,
         "orchel_popup_close_F", false},
        {"dialog, B by a remote interval", Moment::DialogClose, UserGroup::B,
         AdIntervalBean{180, 20, 10}, 21.0, "orchel_popup_close_F", false},
        {"dialog, C never", Moment::DialogClose, UserGroup::C, kRemote, 5000.0, nullptr, true},
        {"dialog, D never", Moment::DialogClose, UserGroup::D, kRemote, 5000.0, nullptr, true},
        {"dialog, unreadable intervals: the in-app ones", Moment::DialogClose, UserGroup::A,
         std::nullopt, 31.0, "orchel_popup_close_F", false},
        {"dialog, unreadable intervals, too soon", Moment::DialogClose, UserGroup::A, std::nullopt,
         29.0, nullptr, true},
        {"web page, A after its interval", Moment::WebClose, UserGroup::A, kRemote, 30.0,
         "wumble_back_F", false},
        {"web page, A too soon", Moment::WebClose, UserGroup::A, kRemote, 10.0, nullptr, false},
        {"web page, B never", Moment::WebClose, UserGroup::B, kRemote, 5000.0, nullptr, false},
        {"web page not opened", Moment::WebCloseNotReady, UserGroup::A, kRemote, 5000.0, nullptr,
         false},
        {"cash, B at any time", Moment::CashGain, UserGroup::B, kRemote, 0.0,
         "orchel_merge_cash_claim_F", false},
        {"cash, A at any time", Moment::CashGain, UserGroup::A, kRemote, 1.0,
         "orchel_merge_cash_claim_F", false},
        {"cash, C never", Moment::CashGain, UserGroup::C, kRemote, 5000.0, nullptr, true},
    };
    for (const PacingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A world for each row keeps the paced time, the showing ad and the preferences of one row
        // from deciding the next.
        AdsWorld world;
        engine::Prefs().SetInt("shouldShowLaunchInterstialAdsKey", 1);
        world.experiments.group = c.group;
        world.remote.interval = c.interval;
        world.Build();
        InterAdDelegate& delegate = *InterAdDelegate::Instance();
        // Moving the last interstitial into the past replaces waiting: for 5000 s, running the
        // clock would take 300000 frames. The value is kept so that an untouched LastTime can be
        // recognised by exact equality.
        const double before = engine::Time::Instance().time() - c.sinceLast;
        delegate.LastTime = before;
        int closes = 0;
        switch (c.moment) {
            case Moment::DialogClose:
                delegate.TryShowInterAdAfterDialogClose([&](std::string_view) { ++closes; });
                break;
            case Moment::WebClose:
                Service<Ads>::Get().ReadyForWebCloseInterAd();
                Service<Ads>::Get().TryShowInterAdAfterWebClose([&] { ++closes; });
                break;
            case Moment::WebCloseNotReady:
                Service<Ads>::Get().TryShowInterAdAfterWebClose([&] { ++closes; });
                break;
            case Moment::CashGain:
                Service<Ads>::Get().TryShowInterAfterCashGain([&] { ++closes; });
                break;
        }
        // Checked before a frame runs, so it counts only close actions called from within the try.
        EXPECT_EQ(closes, c.closedAtOnce ? 1 : 0);
        world.Frames(2);
        const auto showing = world.network().showing();
        ASSERT_EQ(showing.has_value(), c.shown != nullptr);
        if (c.shown == nullptr) {
            // A refused try must leave the paced time alone; otherwise repeated tries would keep
            // pushing the next interstitial away.
            EXPECT_EQ(delegate.LastTime, before);
            continue;
        }
        EXPECT_EQ(showing->placement, c.shown);
        // Compares two truths: after a cash gain LastTime must still equal `before`, and at the
        // other moments it must differ.
        EXPECT_EQ(delegate.LastTime == before, c.moment == Moment::CashGain)
            << "a paced interstitial moves the paced time; one after a cash gain does not";
        world.WatchToTheEnd();
        // Rows that show an ad begin with no close action run, so a count of one here means it ran
        // on closing and did not run twice.
        EXPECT_EQ(closes, 1) << "the close action runs when the interstitial closes";
    }
}

TEST_F(AdsScene, TheWebPageCheckIsSpentByItsTry) {
    engine::Prefs().SetInt("shouldShowLaunchInterstialAdsKey", 1);
    experiments.group = UserGroup::A;
    Build();
    Service<Ads>::Get().ReadyForWebCloseInterAd();
    // Sets the paced time to now, so the first try comes too soon and shows nothing, yet it still
    // uses up the readiness given above.
    InterAdDelegate::Instance()->LastTime = engine::Time::Instance().time();
    Service<Ads>::Get().TryShowInterAdAfterWebClose({});
    // The paced time is now 40 s old, more than the 30 s at which group A is served in the pacing
    // table, and still the second try must show nothing.
    Advance(40.0f);
    Service<Ads>::Get().TryShowInterAdAfterWebClose({});
    Frames(2);
    EXPECT_FALSE(network().isShowing()) << "no page opened since the last try";
}

// Goes through the real dialog and pointer instead of the Ads service, which proves that the
// confirm button's close is connected to the paced try.
TEST_F(AdsScene, TheNoticesCloseAsksForThePacedInterstitial) {
    engine::Prefs().SetInt("shouldShowLaunchInterstialAdsKey", 1);
    experiments.group = UserGroup::A;
    Build();
    NoticeUI::OpenNotice("Content", "Title");
    Frames(2);
    NoticeUI* notice = NoticeUI::instance();
    ASSERT_NE(notice, nullptr);
    // Checks the button reference before following it, so a missing button ends in the assertion
    // below and not in a crash.
    engine::GameObject* confirm =
        notice->confirmBtn.get() != nullptr ? &notice->confirmBtn.get()->gameObject() : nullptr;
    ASSERT_NE(confirm, nullptr);
    const engine::Vec2 at = confirm->transform().WorldCenter();
    runtime().ScriptPointerDown(at);
    Frames(1);
    runtime().ScriptPointerUp(at);
    Frames(2);
    ASSERT_TRUE(network().isShowing());
    EXPECT_EQ(network().showing()->placement, "orchel_popup_close_F");
}

TEST_F(AdsScene, AnOrganicPlayersFirstVideoWaitsForTheHintWhichNeverShowsAgain) {
    Organic();
    Build();
    // Both outcomes go into one list, so the later comparison with a single "paid" also rules out
    // a failure call and a second reward.
    std::vector<std::string> paid;
    const auto ask = [&] {
        Service<Ads>::Get().ShowRewardedAD(
            "orchel_double_R", [&] { paid.emplace_back("paid"); },
            [&] { paid.emplace_back("failed"); });
        Frames(2);
    };
    ask();
    NoticeUI* notice = NoticeUI::instance();
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(notice->isOpen());
    EXPECT_EQ(notice->title.get()->text(), "Notice");
    EXPECT_EQ(notice->content.get()->text(), "Engagement with AD will not be rewarded extra.");
    // The hint is recorded as shown while it is still open, not when it closes.
    EXPECT_EQ(engine::Prefs().GetInt("kAdHintShown", 0), 1);
    EXPECT_FALSE(network().isShowing()) << "the video waits for the hint";
    // Runs 192 frames without input. The hint closes within them and the waiting video starts
    // without a second request.
    Advance(3.2f);
    EXPECT_FALSE(notice->isOpen()) << "the hint closes by itself";
    ASSERT_TRUE(network().isShowing());
    WatchToTheEnd();
    EXPECT_THAT(paid, ElementsAre("paid"));
    // Leaves time for another 0.5 s load before the second request.
    Advance(1.0f);
    ask();
    EXPECT_FALSE(notice->isOpen());
    EXPECT_TRUE(network().isShowing()) << "the second video shows at once";
}

// Unlike a rewarded video, which waits for the hint, an interstitial gives way to it for good, and
// the caller's close action runs straight away so that the game is not held up.
TEST_F(AdsScene, AnInterstitialThatMeetsTheDueHintIsDroppedAndItsCloseRunsOnce) {
    Organic();
    engine::Prefs().SetInt("shouldShowLaunchInterstialAdsKey", 1);
    experiments.group = UserGroup::B;
    Build();
    int closes = 0;
    Service<Ads>::Get().TryShowInterAfterCashGain([&] { ++closes; });
    EXPECT_EQ(closes, 1);
    Frames(2);
    EXPECT_TRUE(NoticeUI::instance()->isOpen());
    // Four seconds outlast the hint, which the rewarded video test sees closed after 3.2 s, so a
    // postponed interstitial would be on screen by now.
    Advance(4.0f);
    EXPECT_FALSE(network().isShowing()) << "the interstitial is not shown late, unpaced";
    EXPECT_EQ(closes, 1);
    Service<Ads>::Get().TryShowInterAfterCashGain([&] { ++closes; });
    Frames(2);
    EXPECT_TRUE(network().isShowing()) << "the hint came once; the next one is paced as usual";
}

// The tests above show that an organic player on an updated install gets the hint. Here only the
// install times differ, and both the hint and the interstitial stay away.
TEST_F(AdsScene, AnOrganicPlayerOnAFreshInstallGetsNoInterstitialAndNoHint) {
    Organic();
    FreshInstall();
    engine::Prefs().SetInt("shouldShowLaunchInterstialAdsKey", 1);
    Build();
    EXPECT_FALSE(Service<Ads>::Get().showInterstitialAD("orchel_popup_close_F", {}));
    Frames(2);
    EXPECT_FALSE(network().isShowing());
    // The hint is not marked as shown, so it has not been used up by the refused request.
    EXPECT_EQ(engine::Prefs().GetInt("kAdHintShown", 0), 0);
}

// Runs the launch request once with an empty store and once with the flag of an earlier start.
// Only the second may show an ad and set the manager's record of having shown one.
TEST(LaunchRule, TheFirstStartShowsNoLaunchInterstitialAndEveryLaterOneDoes) {
    for (int start = 1; start <= 2; ++start) {
        SCOPED_TRACE(start);
        AdsWorld world;
        // The store of a player who started `start - 1` times before.
        if (start > 1) {
            engine::Prefs().SetInt("shouldShowLaunchInterstialAdsKey", 1);
        }
        world.Build();
        Service<Ads>::Get().showLaunchInterstitialAds("orchel_enter_F");
        world.Frames(2);
        // On the first start the test does not write this flag itself, so finding 1 means that the
        // game code recorded the start even though no ad was shown.
        EXPECT_EQ(engine::Prefs().GetInt("shouldShowLaunchInterstialAdsKey", 0), 1);
        EXPECT_EQ(world.network().isShowing(), start > 1);
        EXPECT_EQ(ads::CPAdManager::Instance()->hasShownLaunchInterstitialAd, start > 1);
        if (start > 1) {
            EXPECT_EQ(world.network().showing()->placement, "orchel_enter_F");
        }
    }
}

}  // namespace
}  // namespace wumble::testing
