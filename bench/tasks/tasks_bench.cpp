// The daily tasks on the main scene over the busy city (every slot open, 24 creatures), with the
// run's tasks installed as the game installs them. Reports the time to open the task page (OnOpen
// and the frame that starts its rows; target ≤ 2 ms), the cost of one poll of the task button's
// red dot (target ≤ 2 µs), and steady frames with the page closed, with and without the tasks
// installed (target: the same time and no allocation more).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <optional>

#include "bench/support/board_world.hpp"
#include "bench/support/page_timing.hpp"
#include "bench/support/steady_frames.hpp"
#include "engine/scene/scene.hpp"
#include "game/services/service.hpp"
#include "game/services/tasks.hpp"
#include "game/tasks/red_dot_item.hpp"
#include "game/tasks/task_ui.hpp"
#include "game/tasks/tasks_provider.hpp"
#include "tests/support/alloc_counter.hpp"

namespace {

class TaskScene {
  public:
    explicit TaskScene(bool tasks) {
        world_.OpenFullBoard(24, 12);
        if (tasks) {
            provider_.emplace();
            installed_.Reset(*provider_);
        }
        world_.BuildScene();
        world_.Frames(120);
        // Only the tasks are measured.
        world_.HoldBoardStill();
    }
    ~TaskScene() {
        world_.EndScene();
        installed_.End();
    }
    TaskScene(const TaskScene&) = delete;
    TaskScene& operator=(const TaskScene&) = delete;

    engine::Runtime& runtime() { return world_.runtime(); }
    void Frames(int count) { world_.Frames(count); }
    static wumble::TaskUI& page() { return *wumble::TaskUI::instance; }
    wumble::RedDotItem& taskDot() {
        return *world_.runtime().scene().Find("OpenTask")->GetComponent<wumble::RedDotItem>();
    }

  private:
    wumble::bench::BoardWorld world_;
    std::optional<wumble::TasksProvider> provider_;
    wumble::ServiceHandle<wumble::Tasks> installed_;
};

// OnOpen, then the frame that starts the rows and lays them out; the page is closed again (and
// its rows destroyed) outside the timing.
void BM_OpenTaskPage(benchmark::State& state) {
    TaskScene scene(true);
    wumble::bench::TimePageOpens(
        state, scene.runtime(), [] { TaskScene::page().OnOpen(); },
        [] { TaskScene::page().OnClose(); });
    TaskScene::page().OnOpen();
    state.counters["rows"] = static_cast<double>(TaskScene::page().rows().size());
}
BENCHMARK(BM_OpenTaskPage)->Unit(benchmark::kMicrosecond);

// One update of the task button's dot, as its once-a-second routine makes it: the day check and
// the claimable state.
void BM_TaskRedDotPoll(benchmark::State& state) {
    TaskScene scene(true);
    wumble::RedDotItem& dot = scene.taskDot();
    std::size_t allocations = 0;
    {
        const wumble::test::AllocationScope counted;
        dot.Refresh();
        allocations = counted.Count();
    }
    for (auto _ : state) {
        dot.Refresh();
    }
    state.counters["allocations_per_poll"] = static_cast<double>(allocations);
    state.counters["lit"] = dot.dotShown() ? 1.0 : 0.0;
}
BENCHMARK(BM_TaskRedDotPoll)->Unit(benchmark::kNanosecond);

// Frames with the page closed: the red dots poll once a second.
void RunClosedFrames(benchmark::State& state, bool tasks) {
    TaskScene scene(tasks);
    // A minute first: the scene's own one-off work of its first frames is not the tasks'.
    scene.Frames(3600);
    // A minute of frames counted on their own: 60 polls of each dot fall in it.
    wumble::bench::StepFramesCountedApart(state, scene.runtime(), 3600);
}
void BM_TaskPageClosedFrame(benchmark::State& state) {
    RunClosedFrames(state, true);
}
BENCHMARK(BM_TaskPageClosedFrame);

// The same scene without the tasks installed: the yardstick.
void BM_WithoutTasksFrame(benchmark::State& state) {
    RunClosedFrames(state, false);
}
BENCHMARK(BM_WithoutTasksFrame);

}  // namespace

BENCHMARK_MAIN();
