// Counts heap allocations of the whole test program, so that a steady UI frame can be checked to
// allocate nothing: the frame loop runs these phases every frame.
#include <gtest/gtest.h>

#include <string>

#include "engine/ui/canvas.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/scroll_rect.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/ui_renderer.hpp"
#include "tests/engine/ui/ui_test_support.hpp"
#include "tests/support/alloc_counter.hpp"

namespace engine {
namespace {

using ui_test::Box;
using ui_test::PlaceAt;
using ui_test::Screen;

TEST(SteadyFrameTest, EventsLayoutAndDrawWalkAllocateNothing) {
    Scene scene;
    EventSystem events(scene);
    GameObject& game = Screen(scene, "Game");
    GameObject& grid = game.CreateChild("Grid");
    PlaceAt(grid, {0, 100, 720, 720});
    auto& layout = grid.AddComponent<GridLayoutGroup>();
    layout.cellSize({140, 140});
    layout.constraint(GridLayoutGroup::Constraint::FixedColumnCount);
    layout.constraintCount(5);
    auto bitmap = std::make_shared<const Bitmap>(8, 8);
    for (int i = 0; i < 25; ++i) {
        GameObject& slot = Box(grid, "Slot" + std::to_string(i), {0, 0, 10, 10});
        slot.GetComponent<Image>()->sprite(
            Sprite::Whole(bitmap, "Sprites/GameScreen/slot_background_normal"));
        slot.AddComponent<Button>();
        GameObject& label = slot.CreateChild("Lv");
        label.transform().Stretch();
        label.AddComponent<Text>().text("A label well past the short-string buffer");
    }
    GameObject& dialog = Screen(scene, "Dialog");
    dialog.AddComponent<Canvas>().sortingOrder(3);
    dialog.AddComponent<CanvasGroup>().alpha(0.8f);
    GameObject& view = Box(dialog, "View", {100, 900, 500, 300});
    GameObject& content = view.CreateChild("Content");
    PlaceAt(content, {0, 0, 500, 900});
    content.AddComponent<VerticalLayoutGroup>().spacing(4);
    for (int i = 0; i < 8; ++i) {
        Box(content, "Row" + std::to_string(i), {0, 0, 500, 100});
    }
    view.AddComponent<ScrollRect>().content(&content);

    DrawList list;
    UiRenderer renderer;
    // Pointer positions over slots, rows and empty space, visited every frame.
    const Vec2 path[] = {{70, 170}, {210, 170}, {350, 800}, {300, 1000}, {650, 50}};
    const auto frame = [&](int i) {
        events.Process({path[i % 5], false, false, false, true});
        scene.RunStarts();
        scene.RunUpdates();  // selectables follow their state, the scroll view settles
        UpdateLayouts(scene);
        list.Clear();
        renderer.Build(scene, list);
    };
    // Warm-up: buffers grow to their steady size, hover tokens are taken.
    for (int i = 0; i < 10; ++i) {
        frame(i);
    }
    ASSERT_GT(list.size(), 60u);

    const wumble::test::AllocationScope measured;
    for (int i = 0; i < 10; ++i) {
        frame(i);
    }
    EXPECT_EQ(measured.Count(), 0u);
}

}  // namespace
}  // namespace engine
