/*
 * Swaps process-wide state for a benchmark: the preference store, the random seed and the city the
 * board works on. A BoardWorld does this in its constructor, builds the scene only on request,
 * steps it frame by frame and undoes the store and city in its destructor. UseBusyCityStore
 * instead writes a city as JSON into a new store.
 */
#include "bench/support/board_world.hpp"

#include <utility>

#include "engine/core/random.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/memory_pref_store.hpp"
#include "engine/scene/scene.hpp"
#include "game/board/building.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/level_progress.hpp"
#include "game/scene/main_scene.hpp"
#include "tests/support/manual_time.hpp"

namespace wumble::bench {

namespace {

// The city manager's constructor is for its own Instance and for a caller's own manager.
class BenchCity final : public CityManager {
  public:
    BenchCity() = default;
};

}  // namespace

engine::RuntimeOptions VirtualClockOptions() {
    engine::RuntimeOptions options;
    options.virtualClock = true;
    options.virtualStartUtcMs = test::kTestStartUtcMs;
    return options;
}

std::string BusyCityJson() {
    std::string buildings;
    for (int i = 0; i < 25; ++i) {
        // Slot 11 gets 10012, slot 12 the empty id 0, slot 13 10002 and slot 24 10001 again.
        const int id = i == 12 ? 0 : 10001 + i % 12;
        buildings += std::string(i > 0 ? "," : "") + "{\"id\":" + std::to_string(id) +
                     ",\"isUnpacked\":" + (id != 0 ? "true" : "false") + ",\"type\":0}";
    }
    return "{\"exp\":0,\"discover\":1,\"level\":20,\"maxLevel\":20,\"spawnLevel\":1,"
           "\"buildings\":[" +
           buildings + "]}";
}

void UseBusyCityStore() {
    engine::log::SetSinkLevel(engine::log::Level::Error);
    // The store this returns is dropped, so unlike BoardWorld nothing restores it.
    engine::SetPrefStore(std::make_unique<engine::MemoryPrefStore>());
    engine::Prefs().Set("CURRENT_CITY", std::string("Shanghai"));
    engine::Prefs().Set("ShanghaiCURRENT_CITY_DATA", BusyCityJson());
}

BoardWorld::BoardWorld() {
    previous_ = engine::SetPrefStore(std::make_unique<engine::MemoryPrefStore>());
    runtime_ = std::make_unique<engine::Runtime>(VirtualClockOptions());
    engine::Random::Instance().Seed(7);
    city_ = std::make_unique<BenchCity>();
    UseBoardCity(city_.get());
}

// Left to themselves the members would go city first, so the body ends the runtime while its city
// still exists.
BoardWorld::~BoardWorld() {
    EndScene();
    UseBoardCity(nullptr);
    city_.reset();
    engine::SetPrefStore(std::move(previous_));
}

void BoardWorld::OpenFullBoard(int pieces, int levels) {
    city_->SetLevel(20);
    city_->AddExp(LevelProgress::getTotalExpByLevel(20));
    for (int i = 0; i < pieces; ++i) {
        // With `levels` 3, slots 0 to 4 get 10001, 10002, 10003, 10001, 10002; 0 would divide by
        // zero.
        city_->SetBuilding(i,
                           std::make_shared<Building>(10001 + i % levels, true, ChestType::normal));
    }
}

void BoardWorld::BuildScene() {
    scene::BuildMainScene(runtime_->scene());
}

void BoardWorld::HoldBoardStill() {
    HouseSpawner::instance->timeToSpawnNewChest = 1.0e9f;
    HouseSpawner::instance->timer = 1.0e9f;
    if (engine::GameObject* hints = runtime_->scene().Find("AFKTips")) {
        hints->SetActive(false);
    }
}

void BoardWorld::Frames(int count) {
    for (int i = 0; i < count; ++i) {
        runtime_->StepVirtualFrame();
    }
}

void BoardWorld::EndScene() {
    // Resetting an empty pointer does nothing, so the destructor may repeat this.
    runtime_.reset();
}

CityManager& BoardWorld::city() {
    return *city_;
}

}  // namespace wumble::bench
