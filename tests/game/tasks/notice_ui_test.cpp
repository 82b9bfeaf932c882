#include "game/tasks/notice_ui.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/core/time.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/render/color.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/services/ads.hpp"
#include "game/services/service.hpp"
#include "game/services/web_pages.hpp"
#include "game/tasks/daily_check_guide.hpp"
#include "game/ui/gb_ui_manager.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/memory_prefs.hpp"
#include "tests/support/virtual_runtime.hpp"

namespace wumble {
namespace {

class NoticeTest : public ::testing::Test {
  protected:
    // The clock is reset before the runtime exists, and the dialog template is registered before
    // the first frame, so that a test body can open a notice straight away.
    NoticeTest() {
        engine::Time::Instance().Reset();
        runtime_ = test::VirtualRuntime(1'800'000'000'000);
        RegisterNoticeUITemplate(runtime_->scene());
        Frames(1);
    }
    // Members are destroyed in reverse order, which would leave the runtime until last. Dropping
    // it here ends the scene while the log and the installed ad service are still there for
    // anything that calls them.
    ~NoticeTest() override { runtime_.reset(); }

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            runtime_->StepVirtualFrame();
        }
    }
    // Steps whole frames, so it may end up to one frame late. The tiny margin keeps rounding in
    // the summed frame times from adding an extra frame when the clock has in effect reached the
    // end.
    void RunFor(double seconds) {
        const double end = engine::Time::Instance().time() + seconds;
        while (engine::Time::Instance().time() < end - 1e-9) {
            runtime_->StepVirtualFrame();
        }
    }
    // A real tap on the object's centre: press in one frame, release in the next.
    void Tap(const engine::GameObject& target) {
        // The point is read once, so the release lands where the press did even if the target
        // moves in between. A tap costs two frames of game time, which the timing tests have to
        // allow for.
        const engine::Vec2 at = target.transform().WorldCenter();
        runtime_->ScriptPointerDown(at);
        Frames(1);
        runtime_->ScriptPointerUp(at);
        Frames(1);
    }
    // The returned callback holds a pointer to the fixture, so it may run only while the fixture
    // is alive.
    NoticeUI::Callback Note(std::string what) {
        return [this, what] { log_.push_back(what); };
    }

    std::unique_ptr<engine::Runtime> runtime_;
    // Callbacks and the interstitial share this list, so {"close", "interstitial"} also says that
    // the callback ran first.
    std::vector<std::string> log_;

  private:
    // The interstitial after a dialog closed, noted in the log.
    struct Interstitial final : Ads::Null {
        // A reference to the fixture's log, which is declared earlier and therefore exists before
        // this object and outlives it.
        std::vector<std::string>& log;
        explicit Interstitial(std::vector<std::string>& l) : log(l) {}
        void TryShowAfterDialogClose() override { log.push_back("interstitial"); }
    };
    test::ServicesReset services_;
    Interstitial interstitial_{log_};
    // Declared after the object it installs, so the handle is destroyed first and the service is
    // never left installed after its object has gone.
    ServiceHandle<Ads> interstitialInstalled_ = Install<Ads>(interstitial_);
};

// One form of the dialog with what it should show and what its buttons should run. The opener
// receives both callbacks, and the openers for plain notices ignore the confirm one.
struct FormCase {
    const char* name;
    std::function<void(NoticeTest&, NoticeUI::Callback, NoticeUI::Callback)> open;
    float height;
    NoticeType type;
    bool closeShown;
    bool decorated;  // Stars and Light
    bool confirmReacts;
    std::string content;
    // What a tap on the confirm button runs; then, when the close button is shown, what a tap on
    // it runs.
    std::vector<std::string> afterConfirmTap;
    // Stays empty for forms without a close button, and for Confirm, where the confirm tap has
    // already closed the dialog so the second tap is never made.
    std::vector<std::string> afterCloseTap;
};

class NoticeFormTest : public NoticeTest, public ::testing::WithParamInterface<FormCase> {};

// Checks the freshly opened form first, then taps confirm, and taps close only if the dialog is
// still open. In the ConfirmDisabled case the first tap must leave the log empty and the dialog
// open, and the second gives "close" and "interstitial". In the other cases the confirm tap alone
// ends the dialog.
TEST_P(NoticeFormTest, ShowsItsFormAndReactsAsItSays) {
    const FormCase& c = GetParam();
    c.open(*this, Note("close"), Note("confirm"));
    NoticeUI* notice = NoticeUI::instance();
    ASSERT_NE(notice, nullptr);
    ASSERT_TRUE(notice->isOpen());
    EXPECT_EQ(GBUIManager::OpenDialogName(), std::optional<std::string>("NoticeUI"));
    EXPECT_EQ(notice->type(), c.type);
    EXPECT_FLOAT_EQ(notice->panel->transform().size().y, c.height);
    EXPECT_EQ(notice->title->text(), "Title");
    EXPECT_EQ(notice->content->text(), c.content);
    EXPECT_EQ(notice->content->alignment(), engine::TextAnchor::UpperCenter);
    EXPECT_EQ(notice->closeBtn->gameObject().activeSelf(), c.closeShown);
    EXPECT_EQ(notice->Stars->activeSelf(), c.decorated);
    EXPECT_EQ(notice->Light->activeSelf(), c.decorated);
    EXPECT_EQ(notice->confirmBtn->interactable(), c.confirmReacts);
    // The disabled look is a tint on the button's target graphic, so it is checked apart from
    // whether the button reacts.
    const engine::Color tint = notice->confirmBtn->targetGraphic()->color();
    EXPECT_EQ(tint, engine::Color::Hex(c.confirmReacts ? NoticeUI::kEnabledTint
                                                       : NoticeUI::kDisabledTint));

    RunFor(0.5);  // the opening animation
    Tap(notice->confirmBtn->gameObject());
    EXPECT_EQ(log_, c.afterConfirmTap);
    if (c.closeShown && notice->isOpen()) {
        log_.clear();
        Tap(notice->closeBtn->gameObject());
        EXPECT_EQ(log_, c.afterCloseTap);
    }
    EXPECT_FALSE(notice->isOpen());
    EXPECT_FALSE(notice->gameObject().activeSelf());
    // A closed dialog must hold no callbacks, otherwise those of one opening could run for a later
    // one.
    EXPECT_FALSE(notice->onClose());
    EXPECT_FALSE(notice->onConfirm());
}

// The case name becomes part of the test name, so it has to be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    Forms, NoticeFormTest,
    ::testing::Values(FormCase{"Notice",
                               [](NoticeTest&, auto close, auto) {
                                   // The fourth argument turns on Stars and Light, and the fifth
                                   // would start the automatic close, which has to stay off while
                                   // the buttons are being tested.
                                   NoticeUI::OpenNotice("Text", "Title", close, true, false);
                               },
                               540,
                               NoticeType::notice,
                               false,
                               true,
                               true,
                               "Text",
                               {"close", "interstitial"},
                               {}},
                      FormCase{"ShortNotice",
                               [](NoticeTest&, auto close, auto) {
                                   // A plain notice has one button, and tapping it runs the close
                                   // callback, so "close" is expected after the confirm tap.
                                   NoticeUI::OpenShortNotice("Text", "Title", close, false);
                               },
                               500,
                               NoticeType::notice,
                               false,
                               false,
                               true,
                               "Text",
                               {"close", "interstitial"},
                               {}},
                      FormCase{"NoContentNotice",
                               [](NoticeTest&, auto close, auto) {
                                   NoticeUI::OpenNoContentNotice("Title", close, true);
                               },
                               400,
                               NoticeType::notice,
                               false,
                               true,
                               true,
                               "",
                               {"close", "interstitial"},
                               {}},
                      FormCase{"Confirm",
                               [](NoticeTest&, auto close, auto confirm) {
                                   NoticeUI::OpenConfirm("Text", "Title", close, confirm, true);
                               },
                               540,
                               NoticeType::conform,
                               true,
                               false,
                               true,
                               "Text",
                               {"confirm", "interstitial"},
                               {}},
                      FormCase{"ConfirmDisabled",
                               [](NoticeTest&, auto close, auto confirm) {
                                   // The last argument decides whether the confirm button reacts.
                                   // The close button keeps working either way.
                                   NoticeUI::OpenConfirm("Text", "Title", close, confirm, false);
                               },
                               540,
                               NoticeType::conform,
                               true,
                               false,
                               false,
                               "Text",
                               {},
                               {"close", "interstitial"}}),
    [](const ::testing::TestParamInfo<FormCase>& caseInfo) { return caseInfo.param.name; });

TEST_F(NoticeTest, TextsAreShownInTheCurrentLanguage) {
    WumbleStaticDataManager& data = WumbleStaticDataManager::Instance();
    // The language belongs to a singleton that outlives the test, so the old value is kept for
    // putting back at the end.
    const Lang before = data.CurrentLanguage();
    data.CurrentLanguage(Lang::de);
    NoticeUI::OpenVideoNotReady();
    NoticeUI* notice = NoticeUI::instance();
    ASSERT_NE(notice, nullptr);
    EXPECT_EQ(notice->title->text(), "Ähm...");
    EXPECT_NE(notice->content->text().find("Video"), std::string::npos);
    data.CurrentLanguage(before);
}

TEST_F(NoticeTest, AutoCloseRunsTheCloseCallbackOnceWithoutAnInterstitial) {
    NoticeUI::OpenNotice("Text", "Title", Note("close"), false, true);
    NoticeUI* notice = NoticeUI::instance();
    // Stops just short of the 3 seconds. The next 0.2 take the total to about 3.1, so the close is
    // pinned between the two checks.
    RunFor(2.9);
    EXPECT_TRUE(notice->isOpen());
    RunFor(0.2);
    EXPECT_FALSE(notice->isOpen());
    // A further 5 seconds would let a second firing of the timer show up as another "close" in the
    // log.
    RunFor(5.0);
    EXPECT_EQ(log_, std::vector<std::string>{"close"});
}

// The 3-second close belongs to one opening: closing earlier cancels it, and the next opening
// counts its own 3 seconds (or none).
TEST_F(NoticeTest, AutoCloseBelongsToOneOpening) {
    struct Case {
        bool secondAutoCloses;
        // Seconds after the first request: the second is open at `openAt`, closed at `closedAt`
        // (0: still open at the end).
        double openAt;
        // For the second notice: opened at 1.6 s plus its own 3 s gives 4.6 s, so by 4.8 s it has
        // closed.
        double closedAt;
    };
    // Checking at 3.5 s catches a timer left over from the first notice: it would fire at 3.0 s
    // and close the second one, which has been open since 1.6 s.
    for (const Case c : {Case{false, 3.5, 0.0}, Case{true, 3.5, 4.8}}) {
        SCOPED_TRACE(c.secondAutoCloses);
        // Both cases run in the same fixture, so entries from the previous one have to go.
        log_.clear();
        const double start = engine::Time::Instance().time();
        NoticeUI::OpenNotice("First", "Title", Note("first"), false, true);
        // Asked for while the first is still open, so it waits its turn.
        NoticeUI::OpenNotice("Second", "Title", Note("second"), false, c.secondAutoCloses);
        NoticeUI* notice = NoticeUI::instance();
        RunFor(1.0);
        // A notice closes by its one button; the second opens 0.6 s later, at 1.6 s.
        Tap(notice->confirmBtn->gameObject());
        RunFor(c.openAt - 1.0);
        ASSERT_TRUE(notice->isOpen());
        EXPECT_EQ(notice->content->text(), "Second");
        if (c.closedAt > 0) {
            // The remaining time is worked out from the clock, so the frames spent on tapping are
            // not added on top of the 4.8 s.
            RunFor(c.closedAt - (engine::Time::Instance().time() - start));
            EXPECT_FALSE(notice->isOpen());
            // Only the first close, made by a tap, brings an interstitial; the automatic close of
            // the second adds just its callback.
            EXPECT_EQ(log_, (std::vector<std::string>{"first", "interstitial", "second"}));
        } else {
            // Runs on to about 8.5 s, far beyond the 4.6 s at which a timer of its own would have
            // closed it.
            RunFor(5.0);
            EXPECT_TRUE(notice->isOpen());
            EXPECT_EQ(log_, (std::vector<std::string>{"first", "interstitial"}));
            // The dialog must be closed before the fixture is used again, or the next case's first
            // notice would have to wait behind it.
            Tap(notice->confirmBtn->gameObject());
        }
        RunFor(1.0);
    }
}

TEST_F(NoticeTest, NoticesAskedForTogetherShowInTurnWithTheirOwnCallbacks) {
    NoticeUI::OpenShortNotice("One", "Title", Note("one"));
    NoticeUI::OpenConfirm("Two", "Title", Note("two closed"), Note("two confirmed"), true);
    NoticeUI* notice = NoticeUI::instance();
    EXPECT_EQ(notice->content->text(), "One");
    EXPECT_FLOAT_EQ(notice->panel->transform().size().y, notice->shortSize);
    // The short notice closes by its one button; a second tap while it is closed does nothing.
    Tap(notice->confirmBtn->gameObject());
    Tap(notice->confirmBtn->gameObject());
    // Longer than the 0.6 s pause between two dialogs, so the waiting request has opened by now.
    RunFor(0.7);
    EXPECT_EQ(notice->content->text(), "Two");
    EXPECT_FLOAT_EQ(notice->panel->transform().size().y, notice->regularSize);
    Tap(notice->confirmBtn->gameObject());
    // The single "one" shows that the second tap did nothing, and the missing "two closed" shows
    // that confirming does not run the close callback as well.
    EXPECT_EQ(log_,
              (std::vector<std::string>{"one", "interstitial", "two confirmed", "interstitial"}));
}

// Takes the guide through two shows, one left by the check button and one by closing, and counts
// the events and page openings over the whole run.
TEST_F(NoticeTest, DailyCheckGuideRemembersTheDateAndRaisesItsEvent) {
    const test::MemoryPrefs prefs;
    std::vector<std::string> recorded;
    struct Pages final : WebPages::Null {
        std::vector<std::string>& recorded;
        explicit Pages(std::vector<std::string>& r) : recorded(r) {}
        void OpenPhonePage(std::string_view source) override {
            recorded.push_back("page " + std::string(source));
        }
    } pages(recorded);
    // The handle is held to the end of the test so that the guide finds this double when it opens
    // the page.
    const auto pagesInstalled = Install<WebPages>(pages);
    struct Listener {
        int raised = 0;
        void On(void*, const EventArgs*) { ++raised; }
    } listener;
    EventConnection connection = EventManager::Instance().Connect(
        EventDefine::AmazonCheckPopShow, EventHandler::Bind<&Listener::On>(listener));

    engine::GameObject& panel = runtime_->scene().CreateObject("CheckPanel");
    // Starts hidden, so that the check after Show proves the guide turned it on.
    panel.SetActive(false);
    auto& guide = runtime_->scene().CreateObject("Guide").AddComponent<DailyCheckGuide>();
    guide.panel.Reset(&panel);
    guide.Show("2027-01-15");
    EXPECT_TRUE(panel.activeSelf());
    EXPECT_EQ(engine::Prefs().GetString("DAILY_CHECK_DATE", ""), "2027-01-15");
    guide.OnGoCheck();
    EXPECT_FALSE(panel.activeSelf());
    guide.Show("2027-01-16");
    guide.OnClose();
    EXPECT_EQ(listener.raised, 2);
    // The guide's analytics names (UsageAnalytics.Record) send nothing; the page opens once.
    EXPECT_EQ(recorded, (std::vector<std::string>{"page check"}));
}

}  // namespace
}  // namespace wumble
