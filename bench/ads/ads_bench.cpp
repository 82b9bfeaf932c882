// Frames of the busy main scene (24 producing creatures at level 20, as bench/render's frame
// benchmark) run headless on the virtual clock, as the game's folders install it:
//
// - BM_MainSceneFrame/0: every folder but the ads and the configuration (no ad manager, no
//   pacing, no simulated network, no experiments' owner or remote values: their services at
//   their null objects); /1: the game as it ships. The two should stay within 5 % of each other.
// - BM_RewardedAdFrame: a frame while a rewarded video plays over the scene (countdown running,
//   the "SimulatedAd" screen following it); each video is asked for, and closed through its
//   button, outside the timed frames. Reports the heap allocations per frame of the playing ad
//   (target: none from the ad) and how many of those frames allocate at all, and apart from them
//   those of the frame that grants the reward, whose callbacks record the analytics event and
//   pay the feature.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/game_hooks.hpp"
#include "bench/support/board_world.hpp"
#include "engine/console/command_registry.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/ads/ads_module.hpp"
#include "game/config/config_module.hpp"
#include "game/services/ads.hpp"
#include "game/services/game_context.hpp"
#include "game/services/service.hpp"
#include "platform/ads/ad_sdk.hpp"
#include "platform/ads/simulated_ad_network.hpp"
#include "tests/support/alloc_counter.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

class BusyGame {
  public:
    explicit BusyGame(bool withAds) {
        wumble::bench::UseBusyCityStore();
        // A campaign player: videos come without the one-time hint.
        engine::Prefs().SetInt("KEY_NON_ORGANIC_CAMPAINUSER", 1);
        runtime_ = std::make_unique<engine::Runtime>(wumble::bench::VirtualClockOptions());
        wumble::LaunchSettings launch;
        launch.dataFolder = dir_.path() / "data";
        context_ = std::make_unique<wumble::GameContext>(*runtime_, commands_, launch);
        for (const app::EntryPoint install : app::GameEntryPoints()) {
            if (withAds || (install != &wumble::InstallAds && install != &wumble::InstallConfig)) {
                install(*context_);
            }
        }
        // Long enough for every creature to be producing and pop-ups to come and go.
        Frames(600);
    }
    ~BusyGame() {
        // As the program ends a run: the context's shutdown, the scene, then the context.
        context_->Shutdown();
        runtime_.reset();
        context_.reset();
        engine::SetPrefStore(nullptr);
    }
    BusyGame(const BusyGame&) = delete;
    BusyGame& operator=(const BusyGame&) = delete;

    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            runtime_->StepVirtualFrame();
        }
    }
    // Taps the showing ad's close button, as a player does.
    void TapClose() {
        engine::GameObject* close = runtime_->scene().Find("SimulatedAd/Close");
        if (close == nullptr || !close->activeInHierarchy()) {
            return;
        }
        const engine::Vec2 at = close->transform().WorldCenter();
        runtime_->ScriptPointerDown(at);
        Frames(1);
        runtime_->ScriptPointerUp(at);
        Frames(1);
    }

  private:
    wumble::test::TempDir dir_{"wumble-bench-ads"};
    engine::console::CommandRegistry commands_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<wumble::GameContext> context_;
};

void BM_MainSceneFrame(benchmark::State& state) {
    BusyGame game(state.range(0) != 0);
    const wumble::test::AllocationScope allocations;
    for (auto _ : state) {
        game.Frames(1);
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations.Count()) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_MainSceneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_RewardedAdFrame(benchmark::State& state) {
    BusyGame game(true);
    auto* network = dynamic_cast<platform::SimulatedAdNetwork*>(&platform::AdNetwork());
    if (network == nullptr) {
        state.SkipWithError("the ad network is not the simulated one");
        return;
    }
    std::size_t allocations = 0;
    std::int64_t played = 0;
    std::size_t rewardAllocations = 0;
    std::int64_t allocatingFrames = 0;
    int rewards = 0;
    const auto next = [&] {
        game.TapClose();
        game.Frames(60);  // the closed unit loads again
        wumble::Service<wumble::Ads>::Get().ShowRewardedAD(
            "orchel_double_R", [&rewards] { ++rewards; }, [] {});
        game.Frames(2);  // displayed, the screen shown
    };
    next();
    for (auto _ : state) {
        if (!network->isShowing() || network->remaining() <= 0.0) {
            state.PauseTiming();
            next();
            state.ResumeTiming();
        }
        const int rewardsBefore = rewards;
        const wumble::test::AllocationScope frame;
        game.Frames(1);
        // The frame that grants the reward runs the callbacks (the analytics event, the
        // feature's payout): counted apart from the frames of the playing ad.
        if (rewards != rewardsBefore) {
            rewardAllocations += frame.Count();
        } else {
            allocations += frame.Count();
            allocatingFrames += frame.Count() > 0 ? 1 : 0;
            ++played;
        }
    }
    state.counters["allocs_per_frame"] =
        static_cast<double>(allocations) / static_cast<double>(played);
    state.counters["allocs_per_reward"] =
        rewards > 0 ? static_cast<double>(rewardAllocations) / rewards : 0.0;
    // The board saves the city at its next 5-second tick after a video (its watch count
    // changed): one frame per video that allocates for the board, not for the ad.
    state.counters["allocating_frames_per_reward"] =
        rewards > 0 ? static_cast<double>(allocatingFrames) / rewards : 0.0;
    state.counters["rewards"] = rewards;
}
BENCHMARK(BM_RewardedAdFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
