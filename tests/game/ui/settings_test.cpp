/*
 * Drives the settings page as a player would: taps go in as pointer events, frames are stepped by
 * hand, and results are read from the switches, the preference store and the managers. Start()
 * builds a runtime with page and gear, and Open() must come before a test taps a row. Preferences
 * and service doubles belong to the fixture, not the runtime, so a second Start() acts as a
 * restart. FlipSetting, the console's way to the same settings, is held to the same keys. SOUND
 * and MUSIC store 0 for on, while HAPTIC stores 1 for on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/ui/graphic.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/services/experiments.hpp"
#include "game/services/service.hpp"
#include "game/services/web_pages.hpp"
#include "game/ui/haptic_manager.hpp"
#include "game/ui/localization.hpp"
#include "game/ui/settings_page.hpp"
#include "game/ui/settings_ui.hpp"
#include "game/ui/sound_manager.hpp"
#include "tests/support/fake_android.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/memory_prefs.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble {
namespace {

// The settings page as the game builds it, over a memory preference store that outlives the
// runtimes of one test (a restart keeps the player's switches).
class SettingsTest : public ::testing::Test {
  protected:
    SettingsTest() {
        // The data manager is a singleton that outlives the fixture, so the language is saved here
        // and put back in the destructor; otherwise the language a translation test sets would
        // leak into the next test.
        languageBefore_ = WumbleStaticDataManager::Instance().CurrentLanguage();
        Start();
    }
    ~SettingsTest() override {
        // Members are destroyed in reverse order, which would take the service doubles away before
        // runtime_. Resetting it here ends the scene while they are still installed.
        runtime_.reset();
        WumbleStaticDataManager::Instance().CurrentLanguage(languageBefore_);
    }

    // A start of the game: the managers' object, the page and its gear on a home screen.
    void Start(bool withManagers = true) {
        // Assigning over a live runtime_ would build the new runtime before destroying the old
        // one. The reset keeps two from existing at once; page_, gear_ and any Switch reference
        // from before are invalid from here on.
        runtime_.reset();
        engine::Time::Instance().Reset();
        engine::RuntimeOptions options;
        options.virtualClock = true;
        runtime_ = std::make_unique<engine::Runtime>(options);
        engine::Scene& scene = runtime_->scene();
        if (withManagers) {
            engine::GameObject& managers = scene.CreateObject("SoundManager");
            managers.AddComponent<SoundManager>();
            managers.AddComponent<HapticManager>();
        }
        engine::GameObject& home = scene.CreateObject("Home");
        home.transform().anchors({0, 0}, {0, 0});
        home.transform().pivot({0, 0});
        home.transform().size({720, 1280});
        page_ = &InstallSettingsPage(scene);
        gear_ = &AddSettingsButton(home, *page_);
        Frames(1);
    }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime_->StepVirtualFrame();
        }
    }
    // Presses and releases at one point, with a frame after each so that the loop handles them
    // separately. The centre is read once, so the release lands where the press did even if the
    // object moves in between.
    void Tap(engine::GameObject& object) {
        const engine::Vec2 at = object.transform().WorldCenter();
        runtime_->ScriptPointerDown(at);
        Frames(1);
        runtime_->ScriptPointerUp(at);
        Frames(1);
    }
    // TapsFlipTheSwitchesAndTheirPreferences calls this again with the page still up, and its next
    // taps need the page to stay open.
    void Open() {
        Tap(*gear_);
        Frames(45);  // the opening animations
    }
    engine::GameObject& PageObject(std::string_view path) {
        engine::GameObject* found = page_->gameObject().Find(path);
        EXPECT_NE(found, nullptr) << path;
        return *found;
    }
    Switch& SwitchOf(std::string_view path) { return *PageObject(path).GetComponent<Switch>(); }
    std::vector<std::string> EventNames() {
        std::vector<std::string> names;
        for (const auto& e : android_->TakeEvents()) {
            names.push_back(e.name);
        }
        return names;
    }

    test::MemoryPrefs prefs_;
    test::FakeAndroid android_;
    std::unique_ptr<engine::Runtime> runtime_;
    SettingsUI* page_ = nullptr;
    engine::GameObject* gear_ = nullptr;
    std::vector<std::string> opened_;
    std::vector<std::string> webView_;
    std::vector<WebLink> links_;
    Lang languageBefore_ = Lang::en;
    test::ExperimentsDouble experiments_;

  private:
    // The system's address handler and the web view, noted.
    struct Pages final : WebPages::Null {
        SettingsTest& test;
        explicit Pages(SettingsTest& t) : test(t) {}
        void OpenURL(std::string_view url) override { test.opened_.emplace_back(url); }
        void OpenWebView(std::string_view url) override { test.webView_.emplace_back(url); }
        void OpenLink(WebLink link) override { test.links_.push_back(link); }
    };
    // Members are initialised before the constructor's body runs, so the doubles are installed by
    // the time Start() first builds the page. services_ comes ahead of the two handles and is
    // therefore destroyed after them.
    test::ServicesReset services_;
    Pages pages_{*this};
    ServiceHandle<WebPages> pagesInstalled_ = Install<WebPages>(pages_);
    ServiceHandle<Experiments> experimentsInstalled_ = Install<Experiments>(experiments_);
};

constexpr std::string_view kSoundSwitch = "Panel/Rows/SoundRow/soundSwitch";
constexpr std::string_view kMusicSwitch = "Panel/Rows/MusicRow/musicSwitch";
constexpr std::string_view kHapticRow = "Panel/Rows/hapticButton";
constexpr std::string_view kHapticSwitch = "Panel/Rows/hapticButton/hapticSwitch";

TEST_F(SettingsTest, TheGearOpensThePageAndRecordsTheClick) {
    EXPECT_FALSE(page_->gameObject().activeSelf());
    (void)EventNames();
    Open();
    EXPECT_TRUE(page_->gameObject().activeSelf());
    // Events up to the opening were taken and dropped above, so exactly one name is left: the
    // click on the gear.
    EXPECT_EQ(EventNames(), std::vector<std::string>{"Homepage_Setting_Click"});
    Tap(PageObject("Panel/Close"));
    EXPECT_FALSE(page_->gameObject().activeSelf());
}

TEST_F(SettingsTest, FreshInstallShowsEffectsAndMusicOnAndNoHapticRow) {
    Open();
    EXPECT_TRUE(SwitchOf(kSoundSwitch).isOn());
    EXPECT_TRUE(SwitchOf(kMusicSwitch).isOn());
    EXPECT_FALSE(PageObject(kHapticRow).activeSelf());
    // The default -1 tells a stored 0 from an absent key: without the offer, the start itself
    // writes 0.
    EXPECT_EQ(engine::Prefs().GetInt("HAPTIC", -1), 0);
}

TEST_F(SettingsTest, TapsFlipTheSwitchesAndTheirPreferences) {
    struct Case {
        std::string_view row;
        const char* key;
    };
    for (const Case c : {Case{kSoundSwitch, "SOUND"}, Case{kMusicSwitch, "MUSIC"}}) {
        SCOPED_TRACE(c.key);
        Open();
        Switch& sw = SwitchOf(c.row);
        Tap(sw.gameObject());
        EXPECT_FALSE(sw.isOn());
        // The stored value works as a mute flag: the first tap turns the switch off and stores 1,
        // the second turns it back on and stores 0.
        EXPECT_EQ(engine::Prefs().GetInt(c.key, -1), 1);
        Tap(sw.gameObject());
        EXPECT_TRUE(sw.isOn());
        EXPECT_EQ(engine::Prefs().GetInt(c.key, -1), 0);
    }
    // The managers follow the page.
    Tap(SwitchOf(kMusicSwitch).gameObject());
    // Both switches ended the loop on, so this single tap leaves music off and effects on.
    EXPECT_FALSE(SoundManager::instance->isMusic);
    EXPECT_TRUE(SoundManager::instance->isSound);
}

TEST_F(SettingsTest, SwitchesShowTheStoredStateAfterARestart) {
    Open();
    Tap(SwitchOf(kMusicSwitch).gameObject());
    // The switch has to be looked up again below, since the old scene is gone; prefs_ carries the
    // off state across.
    Start();
    Open();
    EXPECT_FALSE(SwitchOf(kMusicSwitch).isOn());
    EXPECT_TRUE(SwitchOf(kSoundSwitch).isOn());
    EXPECT_FALSE(SoundManager::instance->isMusic);
}

TEST_F(SettingsTest, OfferedHapticRowFlipsHaptics) {
    experiments_.haptic = true;
    // A fresh install where the setting is offered (the fixture's start stored the forced 0).
    engine::Prefs().DeleteKey("HAPTIC");
    Start();
    Open();
    ASSERT_TRUE(PageObject(kHapticRow).activeSelf());
    Switch& sw = SwitchOf(kHapticSwitch);
    EXPECT_TRUE(sw.isOn());  // default 1
    Tap(sw.gameObject());
    EXPECT_FALSE(sw.isOn());
    EXPECT_EQ(engine::Prefs().GetInt("HAPTIC", -1), 0);
    EXPECT_FALSE(HapticManager::instance->isHaptic);
    Tap(sw.gameObject());
    EXPECT_EQ(engine::Prefs().GetInt("HAPTIC", -1), 1);
    EXPECT_EQ(FlipSetting("haptic").on, std::optional<bool>(false));
    // No frame runs between the console's flip and this check, so the open page's switch must be
    // updated inside the flip itself.
    EXPECT_FALSE(sw.isOn());
}

TEST_F(SettingsTest, ConsoleFlipsAsTheTapsDo) {
    struct Case {
        const char* name;
        const char* key;
        bool firstOn;
    };
    for (const Case c : {Case{"sound", "SOUND", false}, Case{"music", "MUSIC", false}}) {
        SCOPED_TRACE(c.name);
        const SettingFlip flip = FlipSetting(c.name);
        ASSERT_TRUE(flip.on.has_value()) << flip.error;
        EXPECT_EQ(*flip.on, c.firstOn);
        // A first flip from the fresh state gives off, so firstOn is false and the expected value
        // is 1.
        EXPECT_EQ(engine::Prefs().GetInt(c.key, -1), c.firstOn ? 0 : 1);
    }
    // The page shows what the console did once it opens.
    Open();
    EXPECT_FALSE(SwitchOf(kSoundSwitch).isOn());
    EXPECT_FALSE(SwitchOf(kMusicSwitch).isOn());
    ASSERT_TRUE(FlipSetting("music").on.value_or(false));
    EXPECT_TRUE(SwitchOf(kMusicSwitch).isOn());
}

TEST_F(SettingsTest, ConsoleRefusesWhatThePageCannotDo) {
    struct Case {
        const char* name;
        const char* error;
    };
    for (const Case c : {Case{"haptic", "the haptic setting is not offered"},
                         Case{"volume", "unknown setting volume (sound, music, haptic)"}}) {
        const SettingFlip flip = FlipSetting(c.name);
        EXPECT_FALSE(flip.on.has_value());
        EXPECT_EQ(flip.error, c.error);
    }
    EXPECT_EQ(engine::Prefs().GetInt("HAPTIC", -1), 0);
    // Starting without the managers also shows that the previous runtime's SoundManager is no
    // longer found after its destruction.
    Start(false);
    EXPECT_EQ(FlipSetting("sound").error, "no sound manager");
}

TEST_F(SettingsTest, VersionLineIsTranslated) {
    struct Case {
        Lang lang;
        const char* expected;
    };
    for (const Case c : {Case{Lang::de, "Version:2.4.1"}, Case{Lang::vi, "Phiên bản:2.4.1"},
                         Case{Lang::th, "เวอร์ชัน:2.4.1"}}) {
        WumbleStaticDataManager::Instance().CurrentLanguage(c.lang);
        page_->versionName = "2.4.1";
        // The text is put together on each call from the current language and versionName, so the
        // page need not be reopened between cases.
        EXPECT_EQ(page_->VersionText(), c.expected);
    }
    WumbleStaticDataManager::Instance().CurrentLanguage(Lang::jp);
    Open();
    // rfind with position 0 can only match at the very start, which makes this a prefix test; the
    // version after the colon is left open.
    EXPECT_EQ(page_->version->text().rfind("バージョン:", 0), 0u) << page_->version->text();
    EXPECT_EQ(PageObject("Panel/Title").GetComponent<engine::Text>()->text(), "設定");
}

TEST_F(SettingsTest, LinksOpenTheirPages) {
    Open();
    Tap(PageObject("Panel/OpenPrivacyPolicy"));
    Tap(PageObject("Panel/OpenUserAgreement"));
    Tap(PageObject("Panel/Feedback"));
    // Each entry opens its configured address in the system browser, none in the web view.
    EXPECT_EQ(links_, (std::vector<WebLink>{WebLink::PrivacyPolicy, WebLink::UserAgreement,
                                            WebLink::Feedback}));
    EXPECT_TRUE(opened_.empty());
    EXPECT_TRUE(webView_.empty());
}

TEST_F(SettingsTest, CountryRowOpensTheChooser) {
    Open();
    // The chooser already exists while hidden; the tap only activates it.
    MultilingualSwitching* chooser = CountryChooser();
    ASSERT_NE(chooser, nullptr);
    EXPECT_FALSE(chooser->gameObject().activeSelf());
    Tap(PageObject("Panel/Rows/CountryRow/CountryButton"));
    EXPECT_TRUE(chooser->gameObject().activeSelf());
}

TEST_F(SettingsTest, SwitchShowsItsSprites) {
    engine::GameObject& object = runtime_->scene().CreateObject("Lone");
    auto& image = object.AddComponent<engine::Image>();
    auto& sw = object.AddComponent<Switch>();
    sw.spriteOn.name = "on";
    sw.spriteOff.name = "off";
    // No frame runs after Set(), so the image must change within the call. The second true checks
    // the way back from off.
    for (const bool on : {true, false, true}) {
        sw.Set(on);
        EXPECT_EQ(image.sprite()->name, on ? "on" : "off");
    }
}

}  // namespace
}  // namespace wumble
