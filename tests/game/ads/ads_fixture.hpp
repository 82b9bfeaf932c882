#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/runtime.hpp"
#include "game/services/experiments.hpp"
#include "game/services/launch_page.hpp"
#include "game/services/remote_config.hpp"
#include "game/services/service.hpp"
#include "platform/ads/simulated_ad_network.hpp"
#include "platform/android/fake_android_side.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble::testing {

// Remote values of the test's choosing: the intervals (none: unreadable) and the strategy text.
class RemoteValues final : public RemoteConfig::Null {
  public:
    std::optional<AdIntervalBean> interval = AdIntervalBean{};
    std::string strategy = BuiltInAdUnitStrategy();

    std::optional<AdIntervalBean> adIntervalData() override { return interval; }
    const std::string& adUnitStrategy() override { return strategy; }
};

// The ad objects in a headless runtime on a virtual clock, over a simulated network of their own
// and a fake Android side, in the shared test world: the user groups, the remote values and the
// launch page are doubles of the test's. The player is a campaign player on an updated install
// (no hint, interstitials allowed) unless the test says otherwise before Build.
class AdsWorld {
  public:
    static constexpr std::int64_t kStartMs = 1772359200000;  // 2026-03-01 10:00:00 UTC

    // `fillRate`: the share of the network's loads that fill.
    explicit AdsWorld(double fillRate = 1.0);
    ~AdsWorld();
    AdsWorld(const AdsWorld&) = delete;
    AdsWorld& operator=(const AdsWorld&) = delete;

    // Makes an organic player (before Build).
    void Organic();
    // Makes a fresh install that was never updated (before Build).
    void FreshInstall();
    // Builds the UI frame, the notice dialog and the ad objects, and runs a second so that the SDK
    // initialised and the first loads answered.
    void Build();

    void Frames(int count);
    void Advance(float seconds);
    // Runs frames until the showing ad's countdown ended, then taps its close button through the
    // pointer and runs a few frames.
    void WatchToTheEnd();
    void TapClose();

    // The Android side's calls since the last call, as "name args…".
    std::vector<std::string> TakeCalls();
    // The analytics event names among them.
    std::vector<std::string> TakeEventNames();

    [[nodiscard]] engine::Runtime& runtime() { return *runtime_; }
    [[nodiscard]] platform::SimulatedAdNetwork& network() { return *network_; }
    [[nodiscard]] platform::FakeAndroidSide& android() { return *android_; }

    test::ExperimentsDouble experiments;
    RemoteValues remote;
    test::LaunchPageDouble launch;
    int videoCompletes = 0;

  private:
    void OnVideoComplete(void* sender, const EventArgs* args);

    std::optional<test::GameWorld> world_;
    platform::FakeAndroidSide* android_ = nullptr;
    std::unique_ptr<platform::AndroidSide> previousAndroid_;
    std::unique_ptr<platform::AdSdk> previousNetwork_;
    platform::SimulatedAdNetwork* network_ = nullptr;
    std::unique_ptr<engine::Runtime> runtime_;
    ServiceHandle<Experiments> experimentsInstalled_;
    ServiceHandle<RemoteConfig> remoteInstalled_;
    ServiceHandle<LaunchPage> launchInstalled_;
    std::optional<EventConnection> videoComplete_;
};

// A test with one world of its own.
class AdsScene : public ::testing::Test, public AdsWorld {};

}  // namespace wumble::testing
