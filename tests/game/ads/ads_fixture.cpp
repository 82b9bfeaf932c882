/*
 * Swaps the Android side, the ad network and three game services for doubles, then drives a
 * headless runtime frame by frame so that tests can see what the ad code does. The constructor
 * installs the doubles and keeps the Android side and network it replaced, and the destructor puts
 * them back. A test changes the player, the install or the remote values first, then calls Build,
 * which creates the ad objects and lets their first loads finish. From then on virtual time moves
 * through Frames, and the Android double gathers calls until a Take method empties the list.
 */
#include "tests/game/ads/ads_fixture.hpp"

#include <utility>

#include "engine/core/random.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/scene.hpp"
#include "game/ads/ads.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/tasks/notice_ui.hpp"
#include "game/ui/ui_frame.hpp"
#include "tests/support/virtual_runtime.hpp"

namespace wumble::testing {

AdsWorld::AdsWorld(double fillRate) {
    test::WorldOptions options;
    options.manualClock = false;  // the runtime's virtual clock
    world_.emplace(options);
    engine::Random::Instance().Seed(20261225);
    auto android = std::make_unique<platform::FakeAndroidSide>();
    // Taken before the move below empties `android`; the pointer only observes, as ownership goes
    // to the platform.
    android_ = android.get();
    // An install that was updated: its first install time differs from the last update.
    android_->packageTimes = platform::AndroidAnswer<platform::PackageTimes>::Ok({1000, 2000});
    previousAndroid_ = platform::SetAndroidSide(std::move(android));
    platform::SimulatedAdSettings settings;
    settings.loadSeconds = 0.5;
    settings.fillRate = fillRate;
    auto network = std::make_unique<platform::SimulatedAdNetwork>(settings);
    network_ = network.get();
    previousNetwork_ = platform::SetAdNetwork(std::move(network));
    experimentsInstalled_.Reset(experiments);
    remoteInstalled_.Reset(remote);
    launch.ended = true;
    launchInstalled_.Reset(launch);
    engine::Prefs().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", 1);
    runtime_ = test::VirtualRuntime(kStartMs);
    videoComplete_.emplace(EventManager::Instance().Connect(
        EventDefine::ADVideoComplete, EventHandler::Bind<&AdsWorld::OnVideoComplete>(*this)));
}

AdsWorld::~AdsWorld() {
    // The handler is bound to this object, so its connection ends before anything else is taken
    // apart.
    videoComplete_.reset();
    runtime_.reset();
    launchInstalled_.End();
    remoteInstalled_.End();
    experimentsInstalled_.End();
    platform::SetAdNetwork(std::move(previousNetwork_));
    platform::SetAndroidSide(std::move(previousAndroid_));
    world_.reset();
}

void AdsWorld::Organic() {
    engine::Prefs().DeleteKey("KEY_NON_ORGANIC_CAMPAINUSER");
}

void AdsWorld::OnVideoComplete(void* /*sender*/, const EventArgs* /*args*/) {
    ++videoCompletes;
}

void AdsWorld::FreshInstall() {
    // Equal first install and update times mark an install that was never updated; the
    // constructor's 1000 and 2000 differ.
    android_->packageTimes = platform::AndroidAnswer<platform::PackageTimes>::Ok({1000, 1000});
}

void AdsWorld::Build() {
    engine::Scene& scene = runtime_->scene();
    BuildUIFrame(scene);
    RegisterNoticeUITemplate(scene);
    ads::BuildAdObjects(scene);
    // One second is 60 frames, twice the 0.5 s that a simulated load takes.
    Advance(1.0f);
    android_->calls.clear();
}

void AdsWorld::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        runtime_->StepVirtualFrame();
    }
}

void AdsWorld::Advance(float seconds) {
    // The cast truncates, so adding 0.5 rounds to the nearest frame: 5.1 s gives 306.
    Frames(static_cast<int>(seconds * 60.0f + 0.5f));
}

void AdsWorld::TapClose() {
    engine::GameObject* close = runtime_->scene().Find("SimulatedAd/Close");
    ASSERT_NE(close, nullptr);
    ASSERT_TRUE(close->activeInHierarchy()) << "the close button shows once the countdown ended";
    const engine::Vec2 at = close->transform().WorldCenter();
    runtime_->ScriptPointerDown(at);
    // A frame between press and release lets the runtime handle them as separate pointer states.
    Frames(1);
    runtime_->ScriptPointerUp(at);
    Frames(3);
}

void AdsWorld::WatchToTheEnd() {
    Advance(5.1f);
    TapClose();
}

std::vector<std::string> AdsWorld::TakeCalls() {
    std::vector<std::string> calls;
    for (const platform::FakeAndroidSide::Call& call : android_->calls) {
        std::string line = call.name;
        for (const std::string& arg : call.args) {
            line += " " + arg;
        }
        calls.push_back(std::move(line));
    }
    android_->calls.clear();
    return calls;
}

std::vector<std::string> AdsWorld::TakeEventNames() {
    std::vector<std::string> names;
    for (const platform::FakeAndroidSide::Call& call : android_->calls) {
        if (call.name == "firebaseRecord") {
            names.push_back(call.args.front());
        }
    }
    // Drops the other calls too, so a later TakeCalls does not return them.
    android_->calls.clear();
    return names;
}

}  // namespace wumble::testing
