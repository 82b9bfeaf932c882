/*
 * Runs the real main scene for tests on a virtual clock. SetUp creates the world first and the
 * runtime last, Place fills the city data, and Build makes the scene from it. root_ is set in
 * Build, so the slot, trash and drag helpers need Build to have run. Time then moves through
 * Frames, one virtual frame per step.
 */
#include "tests/game/board/board_fixture.hpp"

#include "engine/core/random.hpp"
#include "game/core/event_define.hpp"
#include "game/scene/launch_screen.hpp"
#include "game/scene/main_scene.hpp"
#include "game/scene/scene_settings.hpp"
#include "tests/support/launch_pass.hpp"
#include "tests/support/virtual_runtime.hpp"

namespace wumble::testing {

void BoardScene::SetUp() {
    test::WorldOptions world;
    world.manualClock = false;  // the runtime's virtual clock
    world_.emplace(world);
    records_.emplace();
    BuildingStackManager::Instance().Reload();
    engine::Random::Instance().Seed(20261222);
    runtime_ = test::VirtualRuntime(kStartMs);
    // Expands to one Connect per entry of kLogged; the index is part of On<I>, which is how a
    // handler knows the name to log. Connecting here, before Build, also catches events raised
    // while the scene starts.
    ConnectAll(std::make_index_sequence<kLogged.size()>{});
}

void BoardScene::TearDown() {
    connections_.clear();
    // The handle ends before the tap it refers to is destroyed, and the world goes last because it
    // was made first and the rest was set up on it.
    coinTapInstalled_.End();
    coinTap_.reset();
    runtime_.reset();
    records_.reset();
    world_.reset();
}

void BoardScene::Place(const std::vector<Placed>& pieces) {
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kCitySlotCount); ++i) {
        world_->city().SetBuilding(i, nullptr);
    }
    for (const Placed& p : pieces) {
        world_->city().SetBuilding(p.slot, std::make_shared<Building>(p.id, p.unpacked, p.type));
    }
}

void BoardScene::Build() {
    root_ = &scene::BuildMainScene(runtime_->scene());
    if (withLaunchPage) {
        scene::BuildLaunchPage(runtime_->scene(), root_);
    }
    Frames(2);
    if (withLaunchPage) {
        ASSERT_TRUE(test::PassLaunchPage(*runtime_));
    }
    // Installed after the opening frames and the launch page, so coins added during them do not
    // reach coinsAdded.
    coinTap_.emplace(Service<CoinLedger>::Get(), coinsAdded);
    coinTapInstalled_.Reset(*coinTap_);
}

void BoardScene::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        runtime_->StepVirtualFrame();
    }
}

void BoardScene::Advance(float seconds) {
    // Adding 0.5 before the cast rounds to the nearest frame at 60 per second: 0.26 s gives 15.6,
    // so 16 frames.
    Frames(static_cast<int>(seconds * 60.0f + 0.5f));
}

engine::GameObject& BoardScene::SlotObject(std::int32_t index) const {
    engine::GameObject* slot =
        root_->Find("Grid/" + std::string(scene::kSlotPrefix) + std::to_string(index));
    EXPECT_NE(slot, nullptr) << "slot " << index;
    return *slot;
}

engine::Vec2 BoardScene::SlotCentre(std::int32_t index) const {
    return SlotObject(index).transform().WorldCenter();
}

engine::Vec2 BoardScene::TrashCentre() const {
    return root_->Find("TrashMove/Trash")->transform().WorldCenter();
}

MergeHouse* BoardScene::PieceIn(std::int32_t index) const {
    return SlotObject(index).GetComponent<ItemSlot>()->item();
}

// Reads the city data, while PieceIn reads the scene, so a test can compare the two.
std::int32_t BoardScene::StoredId(std::int32_t index) const {
    const auto& b = BoardCity().currentCity().buildings[static_cast<std::size_t>(index)];
    return b ? b->id : 0;
}

std::int32_t BoardScene::PieceCount() const {
    std::int32_t count = 0;
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kCitySlotCount); ++i) {
        if (PieceIn(i) != nullptr) {
            ++count;
        }
    }
    return count;
}

void BoardScene::DragBetween(engine::Vec2 from, engine::Vec2 to, int settleFrames) {
    runtime_->ScriptPointerDown(from);
    Frames(1);
    constexpr int kSteps = 6;
    // Each step gets its own frame so the moves arrive separately; a drag from x 0 to 60 visits
    // 10, 20 and so on to 60.
    for (int k = 1; k <= kSteps; ++k) {
        const float t = static_cast<float>(k) / kSteps;
        runtime_->ScriptPointerMove({from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t});
        Frames(1);
    }
    runtime_->ScriptPointerUp(to);
    Frames(1);
    Frames(settleFrames);
}

void BoardScene::Tap(engine::Vec2 at) {
    runtime_->ScriptPointerDown(at);
    Frames(1);
    runtime_->ScriptPointerUp(at);
    Frames(2);
}

int BoardScene::Count(EventName event) const {
    int n = 0;
    for (const auto& e : events) {
        n += e == event.Name() ? 1 : 0;
    }
    return n;
}

int BoardScene::CountAnalytics(std::string_view name) const {
    int n = 0;
    for (const auto& e : records_->EventNames()) {
        n += e == name ? 1 : 0;
    }
    return n;
}

}  // namespace wumble::testing
