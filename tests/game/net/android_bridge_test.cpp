// The game's side of the Android bridge: the token, the organic flag and the messages.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/scene.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/net/android_messages.hpp"
#include "game/net/app_utility.hpp"
#include "game/net/bridge_helper.hpp"
#include "game/net/constant.hpp"
#include "platform/android/fake_android_side.hpp"
#include "tests/support/fake_android.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/memory_prefs.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Counts "OnCampaignChecked".
struct CampaignListener {
    int count = 0;
    void On(void*, const EventArgs*) { ++count; }
};

// Works on a bare scene without a runtime, so nothing starts or updates until a test calls Frame.
// The store is in memory and begins anew for each test.
class AndroidBridgeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prefs_.emplace();
        fakeAndroid_.emplace();
        android = &fakeAndroid_->side();
        campaignConnection = EventManager::Instance().Connect(
            EventDefine::OnCampaignChecked, EventHandler::Bind<&CampaignListener::On>(campaign));
    }
    // The scene goes first, while the Android side and the store its objects use still stand. The
    // receiver is cleared so that one installed by a test does not stay behind for the next.
    void TearDown() override {
        scene.reset();
        campaignConnection = {};
        platform::Android().SetMessageReceiver(nullptr);
        fakeAndroid_.reset();
        prefs_.reset();
    }

    engine::PrefStore& store() { return engine::Prefs(); }

    // A bridge with its five screen objects hidden.
    BridgeHelper& CreateBridge() {
        // All five objects begin hidden, so whatever Shown later reports as true was switched on
        // by the bridge.
        engine::GameObject& root = scene->CreateObject("Canvas");
        for (const char* name : {"Redeem", "Fredd", "Prize", "Fortune", "Test"}) {
            root.CreateChild(name).SetActive(false);
        }
        // Adding the component already sets BridgeHelper::instance, so messages can be delivered
        // before the first Frame. The five references still have to be filled in before that frame
        // runs the bridge's start.
        BridgeHelper& bridge = root.CreateChild("Bridge").AddComponent<BridgeHelper>();
        bridge.RedeemEntrance = root.Find("Redeem");
        bridge.FreddGotEntrance = root.Find("Fredd");
        bridge.PrizeCenterEntrance = root.Find("Prize");
        bridge.FortuneDogEntrance = root.Find("Fortune");
        bridge.TestArea = root.Find("Test");
        return bridge;
    }
    void Frame() {
        // Starts run before updates, and destroyed objects are removed last. The test that
        // destroys the bridge runs a whole Frame before it expects the instance to be null.
        scene->RunStarts();
        scene->RunUpdates();
        scene->FlushDestroyed();
    }
    // Which of Redeem, Fredd, Prize, Fortune, Test are shown.
    std::vector<bool> Shown(const BridgeHelper& bridge) {
        return {bridge.RedeemEntrance->activeSelf(), bridge.FreddGotEntrance->activeSelf(),
                bridge.PrizeCenterEntrance->activeSelf(), bridge.FortuneDogEntrance->activeSelf(),
                bridge.TestArea->activeSelf()};
    }

    std::unique_ptr<engine::Scene> scene = std::make_unique<engine::Scene>();
    platform::FakeAndroidSide* android = nullptr;
    // Declared before the connection bound to it, so the connection is destroyed first.
    CampaignListener campaign;
    EventConnection campaignConnection;

    // Whether the board holds a fortune creature.
    test::FortuneCreatureDouble fortune_;

  private:
    // Held as optionals so that SetUp and TearDown decide when they come and go, not the order of
    // the members.
    std::optional<test::MemoryPrefs> prefs_;
    test::ServicesReset services_;
    wumble::ServiceHandle<wumble::FortuneCreature> fortuneInstalled_ =
        wumble::Install<wumble::FortuneCreature>(fortune_);
    std::optional<test::FakeAndroid> fakeAndroid_;
};

TEST_F(AndroidBridgeTest, TheTokenIsFetchedAtStartAndWheneverItIsEmpty) {
    android->token = "tok-1";
    EXPECT_EQ(AppUtility::InitDeviceInfo(), "tok-1");
    EXPECT_EQ(store().GetString("DeviceInfo"), "tok-1");

    android->token = "tok-2";
    EXPECT_EQ(AppUtility::getToken(), "tok-1") << "a stored token is reused";
    // An empty string counts as no token: the next getToken asks the Android side again and stores
    // the answer.
    store().SetString("DeviceInfo", "");
    EXPECT_EQ(AppUtility::getToken(), "tok-2");
    EXPECT_EQ(store().GetString("DeviceInfo"), "tok-2");
}

TEST_F(AndroidBridgeTest, OrganicUnlessMarkedByTheAndroidSide) {
    struct Case {
        // Empty means the key is absent from the store, which must read the same as a stored 0.
        std::optional<std::int32_t> stored;
        bool organic;
    };
    // The stored 2 shows that anything but 0 marks the player, not just the value 1.
    for (const Case c : {Case{std::nullopt, true}, Case{0, true}, Case{1, false}, Case{2, false}}) {
        store().DeleteKey("KEY_NON_ORGANIC_CAMPAINUSER");
        if (c.stored) {
            store().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", *c.stored);
        }
        EXPECT_EQ(Constant::IsOrganicCampainUser(), c.organic) << c.stored.value_or(-1);
    }
}

TEST_F(AndroidBridgeTest, StartShowsWhatThePlayerHas) {
    struct Case {
        const char* name;
        bool campaign;
        bool fortune;
        std::vector<bool> shown;
        int campaignChecked;
    };
    // The two inputs act independently. The campaign mark opens the first three entrances and
    // raises the event once; the creature opens the fourth. The test area stays hidden in each
    // case.
    const Case cases[] = {
        {"organic", false, false, {false, false, false, false, false}, 0},
        {"organic with the fortune creature", false, true, {false, false, false, true, false}, 0},
        {"campaign", true, false, {true, true, true, false, false}, 1},
        {"campaign with the fortune creature", true, true, {true, true, true, true, false}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh scene for each case, because entrances opened by the case before would still be
        // showing. The old bridge is gone before the next one is created.
        scene = std::make_unique<engine::Scene>();
        campaign.count = 0;
        store().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", c.campaign ? 1 : 0);
        fortune_.owned = c.fortune;
        BridgeHelper& bridge = CreateBridge();
        EXPECT_EQ(BridgeHelper::instance, &bridge);
        Frame();
        EXPECT_EQ(Shown(bridge), c.shown);
        EXPECT_EQ(campaign.count, c.campaignChecked);
    }
}

TEST_F(AndroidBridgeTest, ShowRedeemEntranceMakesACampaignPlayerForGood) {
    BridgeHelper& bridge = CreateBridge();
    // The start runs first, for an organic player, so what is shown afterwards comes from the
    // message alone.
    Frame();
    EXPECT_TRUE(DeliverAndroidMessage("showRedeemEntrance"));
    EXPECT_EQ(store().GetInt("KEY_NON_ORGANIC_CAMPAINUSER", 0), 1);
    EXPECT_FALSE(Constant::IsOrganicCampainUser());
    EXPECT_EQ(Shown(bridge), (std::vector<bool>{true, true, true, false, false}));
    EXPECT_EQ(campaign.count, 1);

    // The message may come again: it then looks at the creature anew and raises the event a second
    // time.
    fortune_.owned = true;
    EXPECT_TRUE(DeliverAndroidMessage("showRedeemEntrance"));
    EXPECT_TRUE(bridge.FortuneDogEntrance->activeSelf());
    EXPECT_EQ(campaign.count, 2);
}

TEST_F(AndroidBridgeTest, TheOtherMessages) {
    BridgeHelper& bridge = CreateBridge();
    Frame();
    EXPECT_TRUE(DeliverAndroidMessage("RecordMediaSource", "googleadwords_int"));
    EXPECT_EQ(store().GetString("AF_MEDIA_SOURCE"), "googleadwords_int");

    EXPECT_TRUE(DeliverAndroidMessage("setCashExperimentV2Type", "2"));
    EXPECT_TRUE(bridge.TestArea->activeSelf());

    // Compares key names, so it shows that neither message adds or removes an entry.
    const auto keysBefore = store().Keys();
    EXPECT_TRUE(DeliverAndroidMessage("DidReceiveLocationData", "CN"));
    EXPECT_TRUE(DeliverAndroidMessage("HandlePush"));
    EXPECT_EQ(store().Keys(), keysBefore) << "these change nothing";
    EXPECT_EQ(campaign.count, 0);
}

TEST_F(AndroidBridgeTest, TheTokenMessageReachesCurrentListenersOnly) {
    CreateBridge();
    std::vector<std::string> first, second;
    // The returned object holds the subscription. The one named b ends with its block, so "T2"
    // reaches only the first listener.
    auto a =
        BridgeHelper::loadAuthorTokenSucces([&](std::string_view t) { first.emplace_back(t); });
    {
        auto b = BridgeHelper::loadAuthorTokenSucces(
            [&](std::string_view t) { second.emplace_back(t); });
        EXPECT_TRUE(DeliverAndroidMessage("loadTokenSuccess", "T1"));
    }
    EXPECT_TRUE(DeliverAndroidMessage("loadTokenSuccess", "T2"));
    EXPECT_THAT(first, ElementsAre("T1", "T2"));
    EXPECT_THAT(second, ElementsAre("T1"));
}

TEST_F(AndroidBridgeTest, AListenerThatLeavesDuringTheMessageIsSkipped) {
    CreateBridge();
    std::vector<std::string> calls;
    // Declared ahead of the first listener, which captures it by reference and empties it when
    // called.
    BridgeHelper::TokenSubscription later;
    auto first = BridgeHelper::loadAuthorTokenSucces([&](std::string_view) {
        calls.push_back("first");
        later = {};  // the second listener leaves while the message is handled
    });
    later =
        BridgeHelper::loadAuthorTokenSucces([&](std::string_view) { calls.push_back("second"); });
    auto third =
        BridgeHelper::loadAuthorTokenSucces([&](std::string_view) { calls.push_back("third"); });
    // Listeners are called in the order they subscribed, so the first one can drop the second
    // before its turn. The third must still be reached although the list changed during the walk.
    DeliverAndroidMessage("loadTokenSuccess", "T");
    EXPECT_THAT(calls, ElementsAre("first", "third"));
}

TEST_F(AndroidBridgeTest, UnknownMethodsAndAMissingBridgeAreRefusedWithoutTheArgument) {
    engine::log::Capture capture;
    EXPECT_FALSE(DeliverAndroidMessage("showRedeemEntrance")) << "no bridge yet";
    // A refused message must leave no trace: without a bridge the campaign mark is not stored
    // either.
    EXPECT_EQ(store().GetInt("KEY_NON_ORGANIC_CAMPAINUSER", 0), 0);

    BridgeHelper& bridge = CreateBridge();
    EXPECT_FALSE(DeliverAndroidMessage("deleteEverything", "secret-token"));
    EXPECT_FALSE(DeliverAndroidMessage("loadtokensuccess", "secret-token")) << "names are exact";
    // The argument may be a token, so a refusal may not write it to the log.
    for (const auto& entry : capture.Entries()) {
        EXPECT_EQ(entry.message.find("secret-token"), std::string::npos) << entry.message;
    }
    // One warning for each refusal: no bridge, an unknown name, and a known name in the wrong
    // case.
    EXPECT_EQ(capture.Count(engine::log::Level::Warn), 3u);

    engine::Destroy(bridge.gameObject());
    Frame();
    EXPECT_EQ(BridgeHelper::instance, nullptr);
    // With a bridge this same message is accepted, so the refusal here comes from the missing
    // bridge.
    EXPECT_FALSE(DeliverAndroidMessage("HandlePush"));
}

TEST_F(AndroidBridgeTest, TheAndroidSideDeliversThroughTheInstalledReceiver) {
    CreateBridge();
    Frame();
    // From here messages take the route through the receiver, and its verdict travels back:
    // SendToGame returns false for an unknown name.
    InstallAndroidMessageReceiver();
    EXPECT_TRUE(android->SendToGame("RecordMediaSource", "organic"));
    EXPECT_EQ(store().GetString("AF_MEDIA_SOURCE"), "organic");
    EXPECT_FALSE(android->SendToGame("nope"));
}

}  // namespace
}  // namespace wumble
