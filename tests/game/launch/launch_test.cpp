/*
 * Runs the launch page frame by frame on a virtual clock and checks what is shown, what is stored,
 * which events go out and when the page ends. The LaunchScene fixture installs its doubles for
 * resource information, ads and web pages while it is constructed; SetUp then adds the fake
 * Android side and the runtime, and a test calls Build or Restart before it touches the page. Tap
 * and Advance both step the clock through Frames, at 60 frames to the second. Sent empties the
 * fake side's event list, so each expectation covers the stretch since the one before. The last
 * test does without the fixture and drives a LaunchProgress component directly.
 */
#include <gtest/gtest.h>

#include <array>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/random.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/selectable.hpp"
#include "game/analytics/usage_const.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/launch/browser_pages.hpp"
#include "game/launch/launch_module.hpp"
#include "game/launch/launch_page.hpp"
#include "game/save/pref_keys.hpp"
#include "game/scene/launch_screen.hpp"
#include "game/services/ads.hpp"
#include "game/services/launch_page.hpp"
#include "game/services/remote_resources.hpp"
#include "game/services/service.hpp"
#include "game/services/web_pages.hpp"
#include "platform/android/fake_android_side.hpp"
#include "platform/browser/system_browser.hpp"
#include "tests/support/fake_android.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/launch_pass.hpp"
#include "tests/support/virtual_runtime.hpp"

namespace wumble::testing {
namespace {

constexpr std::int64_t kStartMs = 1772359200000;  // 2026-03-01 10:00:00 UTC
// The flags that every start without the player's consent sets to 1.
constexpr std::array kFlagsSetWithoutConsent = {
    prefkeys::SHOW_BONUS_DOG_V2, prefkeys::CASH_OPTIMIZE, prefkeys::IS_PRIZE_CENTER_DYNAMIC};

// The resource information as the test answers it.
class ResourcesDouble final : public RemoteResources {
  public:
    int requests = 0;
    bool loaded = true;
    // When above 0: the answer arrives at the look that counts it down to 0.
    int looksUntilLoaded = 0;
    void RequestResources() override { ++requests; }
    // With looksUntilLoaded at 120, the first 119 calls return loaded as it was and the 120th sets
    // it to true. At 0 the first condition stops the decrement, so the counter stays at 0 and
    // loaded alone decides.
    bool ResourcesInfoLoaded() override {
        if (looksUntilLoaded > 0 && --looksUntilLoaded == 0) {
            loaded = true;
        }
        return loaded;
    }
};

// The interstitials asked for, by placement.
class LaunchAdsDouble final : public Ads::Null {
  public:
    std::vector<std::string> launchPlacements;
    // Copies the text into a string, because the view may not outlive the call.
    void showLaunchInterstitialAds(std::string_view placement) override {
        launchPlacements.emplace_back(placement);
    }
};

// The launch page alone in a headless runtime on a virtual clock, over a clean store, a fake
// Android side (token, analytics and attribution), the test's resource answer and ads, and the
// system browser's pages over a fake browser.
class LaunchScene : public ::testing::Test {
  protected:
    // The fake Android side must stand before a page runs, since the first frame already asks it
    // for the token. The fixed seed repeats the same random draws from run to run, though the
    // checks below accept the whole span of bar lengths.
    void SetUp() override {
        fakeAndroid_.emplace();
        android_ = &fakeAndroid_->side();
        engine::Random::Instance().Seed(20261225);
        runtime_ = test::VirtualRuntime(kStartMs);
        // The connection is kept in a member so that TearDown can drop it at a chosen moment, by
        // assigning an empty one.
        finished_ = EventManager::Instance().Connect(
            EventDefine::LaunchPageFinish,
            EventHandler::Bind<&LaunchScene::OnFinish>(*this, life_));
    }
    // Undoes SetUp from its last step to its first: the listener goes before the runtime, and the
    // runtime goes while the fake Android side still stands. After the last step android_ must not
    // be used.
    void TearDown() override {
        finished_ = {};
        runtime_.reset();
        fakeAndroid_.reset();
    }

    // Builds the page (and the object it switches on at the end) and runs its first frame.
    void Build() {
        // Starts inactive, so that a later activeSelf() of true proves the page switched it on.
        coinManager_ = &runtime_->scene().CreateObject("CoinManager");
        coinManager_->SetActive(false);
        scene::BuildLaunchPage(runtime_->scene(), coinManager_);
        Frames(1);
    }
    // A second start over the same store: the page of the first start is gone.
    void Restart() {
        // The old runtime is dropped first, because a plain assignment would build the new one
        // while the old one still existed.
        runtime_.reset();
        runtime_ = test::VirtualRuntime(kStartMs);
        Build();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            runtime_->StepVirtualFrame();
        }
    }
    // The added half rounds to the nearest frame: 4.9 s gives 294 frames, 0.12 s gives 7 (from
    // 7.2) and 0.08 s gives 5 (from 4.8).
    void Advance(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }

    [[nodiscard]] engine::GameObject* Object(std::string_view path) const {
        // The first name anywhere below the page's root, the rest a path below it.
        engine::GameObject* root = runtime_->scene().Find("LaunchPage");
        if (root == nullptr) {
            return nullptr;
        }
        // For "privacyText/Decline" the deep search takes "privacyText" and the rest is looked up
        // below it. Without a slash, find gives npos and substr(0, npos) is the whole path.
        const std::size_t slash = path.find('/');
        engine::GameObject* first = root->FindDeep(path.substr(0, slash));
        if (first == nullptr || slash == std::string_view::npos) {
            return first;
        }
        return first->Find(path.substr(slash + 1));
    }
    // A missing object and an inactive one both give false, and so does an active object below an
    // inactive parent.
    [[nodiscard]] bool Shown(std::string_view path) const {
        const engine::GameObject* object = Object(path);
        return object != nullptr && object->activeInHierarchy();
    }
    // Presses and releases at the object's centre, a frame each, as the console's tap does.
    void Tap(std::string_view path) {
        engine::GameObject* object = Object(path);
        // A fatal assertion returns from Tap alone; the calling test runs on and shows the failure
        // at its next checks.
        ASSERT_NE(object, nullptr) << path;
        ASSERT_TRUE(object->activeInHierarchy()) << path;
        // Read once, so the press and the release land on the same point even if the first frame
        // moves the object.
        const engine::Vec2 at = object->transform().WorldCenter();
        runtime_->ScriptPointerDown(at);
        Frames(1);
        runtime_->ScriptPointerUp(at);
        Frames(1);
    }

    // Needs a built page, since the instance is dereferenced without a check. It stays usable
    // after the page has ended, when only the panel is hidden.
    [[nodiscard]] launch::LaunchPage& Page() const { return *launch::LaunchPage::instance; }
    // The default of -1 tells a key that is not stored from a stored 0.
    [[nodiscard]] std::int32_t Pref(std::string_view key) const {
        return engine::Prefs().GetInt(key, -1);
    }

    // The events sent since the last call, as "analytics:NAME" and "attribution:TOKEN".
    std::vector<std::string> Sent() {
        std::vector<std::string> sent;
        for (const auto& event : android_->TakeEvents()) {
            sent.push_back(event.kind + ":" + event.name);
        }
        return sent;
    }
    static std::string Attribution(std::string_view token) {
        return "attribution:" + std::string(token);
    }
    static std::string Analytics(std::string_view name) { return "analytics:" + std::string(name); }

    // Members are built from here downwards and destroyed in reverse. Each double therefore stands
    // before the handle that installs it and outlives that handle, and browser_ outlives the pages
    // built on it.
    test::GameWorld world_{test::WorldOptions{.manualClock = false, .city = false}};
    ResourcesDouble resources_;
    ServiceHandle<RemoteResources> resourcesInstalled_ = Install<RemoteResources>(resources_);
    LaunchAdsDouble ads_;
    ServiceHandle<Ads> adsInstalled_ = Install<Ads>(ads_);
    platform::FakeBrowser browser_;
    launch::BrowserPages pages_{browser_, platform::BrowserLinks{}};
    ServiceHandle<WebPages> pagesInstalled_ = Install<WebPages>(pages_);
    platform::FakeAndroidSide* android_ = nullptr;
    std::optional<test::FakeAndroid> fakeAndroid_;
    std::unique_ptr<engine::Runtime> runtime_;
    engine::GameObject* coinManager_ = nullptr;
    int finishes_ = 0;

  private:
    void OnFinish(void* /*sender*/, const EventArgs* /*args*/) { ++finishes_; }
    EventConnection finished_;
    std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

TEST_F(LaunchScene, AFirstStartAsksForConsentAndRunsNoBarUntilPlayIsTapped) {
    Build();
    EXPECT_TRUE(Shown("panel"));
    EXPECT_TRUE(Shown("playButton"));
    EXPECT_TRUE(Shown("privacyText"));
    EXPECT_FALSE(Shown("launchProgress"));
    for (const std::string_view flag : kFlagsSetWithoutConsent) {
        EXPECT_EQ(Pref(flag), 1) << flag;
    }
    // Consent is still absent from the store here; only the tap on the play button writes it.
    EXPECT_EQ(Pref(prefkeys::GDPR_ACCEPTED), -1);
    EXPECT_EQ(Sent(), (std::vector<std::string>{Attribution(UsageConst::first_open),
                                                Analytics(UsageConst::Launcher_Page_Show),
                                                Attribution(UsageConst::launcher_page_show)}));

    // The page waits for the player however long it takes.
    Advance(60);
    EXPECT_TRUE(Page().consentNeeded());
    EXPECT_FLOAT_EQ(Page().progress(), 0.0f);
    EXPECT_FALSE(Service<LaunchPage>::Get().IsLaunchPageEnd());
    EXPECT_EQ(finishes_, 0);
    // The token is known at once, so the resource information was asked for in the first frame.
    EXPECT_EQ(resources_.requests, 1);

    Tap("playButton");
    EXPECT_EQ(Pref(prefkeys::GDPR_ACCEPTED), 1);
    EXPECT_FALSE(Shown("playButton"));
    EXPECT_FALSE(Shown("privacyText"));
    EXPECT_TRUE(Shown("launchProgress"));
    EXPECT_EQ(Sent(), std::vector<std::string>{Analytics(UsageConst::Launcher_Page_Play)});

    // 100 to 125 steps of 0.05 s, then one more.
    Advance(4.9f);
    // The shortest bar takes 101 steps, 5.05 s, so it cannot have ended after 4.9 s. The longest
    // takes 126 steps, 6.3 s, so it must have ended 2 s later.
    EXPECT_FALSE(Page().ended());
    EXPECT_GT(Page().progress(), 0.3f);
    Advance(2.0f);
    EXPECT_TRUE(Page().ended());
    EXPECT_TRUE(Service<LaunchPage>::Get().IsLaunchPageEnd());
    EXPECT_FALSE(Shown("panel"));
    EXPECT_TRUE(coinManager_->activeSelf());
    EXPECT_EQ(finishes_, 1);
    EXPECT_EQ(ads_.launchPlacements, std::vector<std::string>{"orchel_enter_F"});
    EXPECT_EQ(Sent(), (std::vector<std::string>{Analytics("Homepage_Show"),
                                                Attribution(UsageConst::homepage_show)}));
    // The step that passed 1 was not drawn: the bar ends at its last value below 1.
    EXPECT_LT(Page().progress(), 1.0f);
    EXPECT_GT(Page().progress(), 0.98f);
    // More time after the end must not raise the finish event again.
    Advance(5);
    EXPECT_EQ(finishes_, 1);
}

TEST_F(LaunchScene,
       FirstOpenIsSentOncePerInstallationWhileTheFlagsAreSetOnEveryStartWithoutConsent) {
    Build();
    // Only the first entry matters, but the call also empties the list, so that the events of this
    // start do not mix with those of the next.
    EXPECT_EQ(Sent().front(), Attribution(UsageConst::first_open));
    for (const std::string_view flag : kFlagsSetWithoutConsent) {
        // Without this overwrite the flags would still be 1 from the first start, and the check
        // after the restart would pass even if nothing were written.
        engine::Prefs().SetInt(flag, 0);
    }
    Restart();
    EXPECT_TRUE(Page().consentNeeded());
    EXPECT_EQ(Sent(), (std::vector<std::string>{Analytics(UsageConst::Launcher_Page_Show),
                                                Attribution(UsageConst::launcher_page_show)}));
    for (const std::string_view flag : kFlagsSetWithoutConsent) {
        EXPECT_EQ(Pref(flag), 1) << flag;
    }
}

TEST_F(LaunchScene, ASecondStartRunsTheBarATenthOfASecondAfterThePageStartsWithoutThePlayButton) {
    LaunchPage::Null none;
    // Must be stored before Build, which already runs the page's first frame.
    engine::Prefs().SetInt(prefkeys::GDPR_ACCEPTED, 1);
    Build();
    EXPECT_FALSE(Shown("playButton"));
    EXPECT_FALSE(Shown("privacyText"));
    EXPECT_TRUE(Shown("launchProgress"));
    EXPECT_FALSE(Page().consentNeeded());
    EXPECT_EQ(Sent(), (std::vector<std::string>{Analytics(UsageConst::Launcher_Page_Show),
                                                Attribution(UsageConst::launcher_page_show)}));
    for (const std::string_view flag : kFlagsSetWithoutConsent) {
        // Here -1 means the key was not written: a start with consent leaves these flags alone.
        EXPECT_EQ(Pref(flag), -1) << flag;
    }
    // Started at 0.1 s, the bar's first step comes 0.05 s later.
    Advance(0.12f);
    // Build's frame and 7 more come to at most 0.134 s, short of the first step at 0.15 s. The
    // next 5 frames carry the clock past it.
    EXPECT_FLOAT_EQ(Page().progress(), 0.0f);
    Advance(0.08f);
    EXPECT_GT(Page().progress(), 0.0f);
    Advance(7);
    EXPECT_TRUE(Page().ended());
    EXPECT_EQ(finishes_, 1);
}

TEST_F(LaunchScene, DeclineQuitsStoringNothingButTheNewPlayerFlags) {
    Build();
    (void)Sent();
    // Taken after Build, because the start itself stores flags. From here on declining may not add
    // or remove a key.
    const auto before = engine::Prefs().Keys();
    Tap("privacyText/Decline");
    EXPECT_TRUE(runtime_->quitRequested());
    EXPECT_EQ(engine::Prefs().Keys(), before);
    EXPECT_EQ(Pref(prefkeys::GDPR_ACCEPTED), -1);
    EXPECT_EQ(Sent(), std::vector<std::string>{Analytics(UsageConst::Velmora_GDPR_Dialog_Decline)});
    EXPECT_FALSE(Page().ended());
}

TEST_F(LaunchScene, TheBarWaitsForTheResourceInformationUntilItIsAnsweredOrFails) {
    // Answered or failed, the resource side says so by the same flag.
    resources_.loaded = false;
    engine::Prefs().SetInt(prefkeys::GDPR_ACCEPTED, 1);
    Build();
    // Far beyond the longest bar of 6.3 s: the bar has run out, yet none of the closing steps may
    // happen while the answer is missing.
    Advance(30);
    EXPECT_FALSE(Page().ended());
    EXPECT_TRUE(Shown("panel"));
    EXPECT_GT(Page().progress(), 0.98f);
    EXPECT_EQ(finishes_, 0);
    EXPECT_TRUE(ads_.launchPlacements.empty());
    resources_.loaded = true;
    // One frame must be enough, so the waiting page looks at the flag on the next frame rather
    // than after another bar step of three frames.
    Frames(1);
    EXPECT_TRUE(Page().ended());
    EXPECT_EQ(finishes_, 1);
    EXPECT_EQ(resources_.requests, 1);
}

TEST_F(LaunchScene, TheConsolesWaitRunsTheBarThenStopsGameTimeUntilTheAnswerArrives) {
    Build();
    std::string error;
    // With consent still open the call gives null and an error that names the tap it needs, and
    // the page has not ended.
    EXPECT_TRUE(launch::WaitForLaunchEnd(*runtime_, &error).is_null());
    EXPECT_NE(error.find("tap playButton"), std::string::npos) << error;
    EXPECT_FALSE(Page().ended());

    Tap("playButton");
    resources_.loaded = false;
    // Were the looks frames, they would add two seconds of game time.
    resources_.looksUntilLoaded = 120;
    // Still holds the text of the refused call, while an empty string stands for success below.
    error.clear();
    const nlohmann::ordered_json answer = launch::WaitForLaunchEnd(*runtime_, &error);
    ASSERT_TRUE(error.empty()) << error;
    EXPECT_TRUE(Page().ended());
    EXPECT_EQ(answer["ended"], true);
    // 100 to 125 steps of 0.05 s and one more: the wait itself ran no frames of its own.
    const double time = answer["time"].get<double>();
    EXPECT_GT(time, 5.0);
    // The bound would catch looks made as frames: even the shortest bar of 5.05 s would pass 7 s
    // with two more seconds added.
    EXPECT_LT(time, 7.0);
    EXPECT_EQ(finishes_, 1);
}

TEST_F(LaunchScene, TheResourceRequestWaitsForTheTokenAtMostFiveSeconds) {
    struct Case {
        const char* token;
        float seconds;  // when the request goes out
    };
    for (const Case c : {Case{"a-token", 0.0f}, Case{"", 5.0f}}) {
        SCOPED_TRACE(c.seconds);
        resources_.requests = 0;
        // A stored token would be reused, so the second case would otherwise start with the token
        // of the first. Key and token are both set before Restart, whose first frame asks for
        // them.
        engine::Prefs().DeleteKey(prefkeys::DeviceInfo);
        android_->token = c.token;
        Restart();
        if (c.seconds > 0.0f) {
            // Stops a quarter of a second before the limit, then a quarter of a second behind it:
            // about 4.75 s and 5.25 s.
            Advance(c.seconds - 0.25f);
            EXPECT_EQ(resources_.requests, 0);
            Advance(0.5f);
        }
        EXPECT_EQ(resources_.requests, 1);
        // A request that has gone out must not be followed by another once the time limit passes.
        Advance(10);
        EXPECT_EQ(resources_.requests, 1);
    }
}

TEST_F(LaunchScene, TheLegalLinksOpenTheirAddressesInTheBrowser) {
    Build();
    (void)Sent();
    Tap("privacyText/PrivacyPolicy");
    Tap("privacyText/EULA");
    // Built with the same defaults as the links handed to pages_, so it supplies the expected
    // addresses.
    const platform::BrowserLinks links;
    EXPECT_EQ(browser_.opened,
              (std::vector<std::string>{links.privacyPolicy, links.userAgreement}));
    EXPECT_EQ(Sent(), (std::vector<std::string>{
                          Analytics(UsageConst::Velmora_GDPR_Dialog_Privacy_Policy_Click),
                          Analytics(UsageConst::Velmora_GDPR_Dialog_EULA_Click)}));
    // Opening the legal texts does not count as consent; the page goes on waiting.
    EXPECT_TRUE(Page().consentNeeded());
}

TEST_F(LaunchScene, TheStateMemberFollowsThePage) {
    nlohmann::ordered_json state;
    launch::AddLaunchState(state);
    EXPECT_TRUE(state["launch"].is_null());
    Build();
    launch::AddLaunchState(state);
    // Comparing the dumped text checks names, values and order at once, since ordered_json keeps
    // the order of insertion.
    EXPECT_EQ(state["launch"].dump(),
              R"({"shown":true,"consentNeeded":true,"progress":0.0,"ended":false})");
    ASSERT_TRUE(test::PassLaunchPage(*runtime_));
    launch::AddLaunchState(state);
    EXPECT_EQ(state["launch"]["shown"], false);
    EXPECT_EQ(state["launch"]["consentNeeded"], false);
    EXPECT_EQ(state["launch"]["ended"], true);
    const double progress = state["launch"]["progress"].get<double>();
    EXPECT_GT(progress, 0.98);
    EXPECT_LT(progress, 1.0);
}

TEST(LaunchProgressBar, ShowsItsShareOfTheWholeCappedAndIgnoresWhatLiesOutside) {
    engine::Runtime runtime;
    engine::GameObject& object = runtime.scene().CreateObject("Bar");
    engine::GameObject& fg = object.CreateChild("progressFg");
    engine::GameObject& mask = object.CreateChild("mask");
    // The heights differ from each other and from any width used below, so the later checks show
    // that only x is changed.
    fg.transform().size({0, 30});
    mask.transform().size({0, 20});
    auto& bar = object.AddComponent<launch::LaunchProgress>();
    bar.progressFg = &fg;
    bar.mask = &mask;
    bar.maxLength = 400;
    struct Case {
        std::int32_t max;
        std::int32_t current;
        float expected;  // the progress shown after SetCurrent, from 0.5 before it
    };
    // With a maximum of 10, a current value of 25 is capped at 1.0 and fills 400, while -1 is
    // ignored and leaves 0.5, a width of 200. A maximum of 0 or -4 shows 0 instead of dividing.
    for (const Case c :
         {Case{10, 5, 0.5f}, Case{10, 2, 0.2f}, Case{10, 10, 1.0f}, Case{10, 25, 1.0f},
          Case{10, -1, 0.5f}, Case{0, 3, 0.0f}, Case{-4, 3, 0.0f}}) {
        SCOPED_TRACE(::testing::Message() << c.current << "/" << c.max);
        bar.SetProgress(0.5f);
        bar.SetMax(c.max);
        bar.SetCurrent(c.current);
        EXPECT_FLOAT_EQ(bar.progress(), c.expected);
        EXPECT_FLOAT_EQ(fg.transform().size().x, 400 * c.expected);
        EXPECT_FLOAT_EQ(mask.transform().size().x, 400 * c.expected);
        EXPECT_FLOAT_EQ(fg.transform().size().y, 30);
        EXPECT_FLOAT_EQ(mask.transform().size().y, 20);
    }
    // Unlike SetCurrent, which caps an excess, SetProgress ignores it. NaN needs its own case
    // because both "below 0" and "above 1" are false for it. The kept 0.25 gives a width of 100.
    for (const float outside : {-0.1f, 1.01f, std::numeric_limits<float>::quiet_NaN()}) {
        bar.SetProgress(0.25f);
        bar.SetProgress(outside);
        EXPECT_FLOAT_EQ(bar.progress(), 0.25f);
        EXPECT_FLOAT_EQ(fg.transform().size().x, 100);
    }
}

}  // namespace
}  // namespace wumble::testing
