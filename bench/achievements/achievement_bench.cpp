// The achievement page of the busy main scene (24 producing creatures, so every coin card shows
// its reward), with two kinds claimable and a few tiers claimed already, so cards of every look
// show (coin and spawn-level buttons, stars, the video card, cards moved to the top). Reports
// the time to open the page (OnOpen and the frame that starts and lays out its cards; target
// ≤ 2 ms) and the time of the red dot's poll of the achievements (target ≤ 2 µs).
#include <benchmark/benchmark.h>

#include <string>

#include "bench/support/board_world.hpp"
#include "bench/support/page_timing.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/board/city_manager.hpp"
#include "game/tasks/achievement_manager.hpp"
#include "game/tasks/achievement_ui.hpp"

namespace {

class AchievementScene {
  public:
    AchievementScene() {
        world_.OpenFullBoard(24, 12);
        wumble::City& city = world_.city().currentCity();
        city.discoverRebuild = 12;  // Discover: tier 1002 claimable
        city.buyCount = 60;         // BuyCount: tier 3003 below its target
        city.watchVideoCount = 3;
        for (const int id : {1001, 3001, 3002, 7001}) {
            engine::Prefs().SetInt("Shanghai_achi_" + std::to_string(id), 1);
        }
        world_.BuildScene();
        world_.Frames(120);
    }

    engine::Runtime& runtime() { return world_.runtime(); }
    static wumble::AchievementUI& page() { return *wumble::AchievementUI::instance; }

  private:
    wumble::bench::BoardWorld world_;
};

// OnOpen, then the frame that starts the cards and lays them out; the page is closed again (and
// its cards destroyed) outside the timing.
void BM_OpenAchievementPage(benchmark::State& state) {
    AchievementScene scene;
    wumble::bench::TimePageOpens(
        state, scene.runtime(), [] { AchievementScene::page().OnOpen(); },
        [] { AchievementScene::page().OnClose(); });
    AchievementScene::page().OnOpen();
    state.counters["cards"] = static_cast<double>(AchievementScene::page().items().size());
}
BENCHMARK(BM_OpenAchievementPage)->Unit(benchmark::kMicrosecond);

// What the achievement button's red dot asks once a second.
void BM_AchievementRedDotPoll(benchmark::State& state) {
    AchievementScene scene;
    wumble::AchievementManager& achievements = wumble::AchievementManager::Instance();
    bool shown = false;
    for (auto _ : state) {
        shown = achievements.shouldDisplayRedDot();
        benchmark::DoNotOptimize(shown);
    }
    state.counters["shown"] = shown ? 1.0 : 0.0;
}
BENCHMARK(BM_AchievementRedDotPoll);

}  // namespace

BENCHMARK_MAIN();
