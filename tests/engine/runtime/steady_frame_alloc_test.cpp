// A steady frame of the frame loop allocates nothing on the heap. Every allocation of this test
// program is counted, so the check covers the scene, routines, tweens, the event system and the
// main-thread queue as the frame loop drives them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/routine/routine.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/ui/graphic.hpp"
#include "tests/support/alloc_counter.hpp"

namespace engine {
namespace {

class Ticker final : public Component {
  public:
    void Start() override { StartRoutine(Loop(&ticks_)); }
    void Update() override { ++updates_; }
    int ticks_ = 0;
    int updates_ = 0;

  private:
    static Routine Loop(int* ticks) {
        for (;;) {
            co_await WaitForSeconds(0.1f);
            ++*ticks;
            co_await WaitForEndOfFrame();
        }
    }
};

class Quad final : public Graphic {
  public:
    void Draw(DrawList&, const GraphicDrawContext&) const override {}
};

TEST(RuntimeSteadyFrame, AllocatesNothing) {
    RuntimeOptions options;
    options.virtualClock = true;
    options.virtualStartUtcMs = 631152000000;
    Runtime runtime(options);
    GameObject& root = runtime.scene().CreateObject("Root");
    std::vector<float> values(20, 0.0f);
    for (int i = 0; i < 20; ++i) {
        GameObject& object = root.CreateChild("Item" + std::to_string(i));
        object.AddComponent<Quad>();
        object.AddComponent<Ticker>();
        float* value = &values[static_cast<std::size_t>(i)];
        runtime.tweens()
            .FromTo<float>([value](float v) { *value = v; }, 0.0f, 1.0f, 0.5f)
            .SetLoops(-1, LoopType::Yoyo)
            .SetTarget(&object);
    }
    // A finger held down on the items (they overlap): every frame hit-tests the scene.
    runtime.ScriptPointerDown(root.child(0).transform().WorldCenter());
    for (int i = 0; i < 60; ++i) {
        runtime.StepVirtualFrame();
    }
    ASSERT_TRUE(runtime.events().pressing());
    ASSERT_NE(runtime.events().hovered(), nullptr);
    const auto* ticker = root.child(0).GetComponent<Ticker>();
    const int ticksBefore = ticker->ticks_;

    const wumble::test::AllocationScope measured;
    for (int i = 0; i < 120; ++i) {
        runtime.StepVirtualFrame();
    }
    const std::size_t allocations = measured.Count();

    EXPECT_EQ(allocations, 0u);
    // The frames did run their phases.
    EXPECT_GT(ticker->ticks_, ticksBefore);
    EXPECT_EQ(ticker->updates_, 180);
}

}  // namespace
}  // namespace engine
