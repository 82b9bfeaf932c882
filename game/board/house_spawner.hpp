#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/bitmap.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/signal.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/board/building.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/singleton.hpp"
#include "game/data/static_data.hpp"

namespace wumble {

class ItemSlot;

enum class StatisticSource : std::int32_t {
    DEFAULT = 0,
    HOME_PAGE = 1,
    BUILDING_UPGRADE = 2,
    GAMEPLAYER_UPGRADE = 3,
    TURNTABLE = 4
};
enum class SpawnSource : std::int32_t { Time = 0, Shop = 1 };

// Buildings won or paid for while the board was full, per city, placed newest first as slots
// free up. Each city's stack is kept in the store (city + "WAITING_BUILDINGS", the ids oldest
// first, comma-separated), written on every change, so a piece waiting for a slot survives a
// kill.
class BuildingStackManager : public TSingleton<BuildingStackManager> {
    friend class TSingleton<BuildingStackManager>;

  public:
    std::vector<std::int32_t> GZBuildingStack;
    std::vector<std::int32_t> SHBuildingStack;
    // The current city's stack, read from the store on its first use.
    [[nodiscard]] const std::vector<std::int32_t>& GetStack();
    // Puts a building on top of the current city's stack, stored at once.
    void Push(std::int32_t buildingId);
    // Takes the newest building of the current city's stack, stored at once; 0 when empty.
    std::int32_t Pop();
    // Forgets the stacks read, so each is read from the store again on its next use.
    void Reload();

    // The stored text of a stack, and back; entries that are not building ids are skipped (with
    // a log line).
    [[nodiscard]] static std::string StackText(const std::vector<std::int32_t>& stack);
    [[nodiscard]] static std::vector<std::int32_t> ParseStack(std::string_view text);

  private:
    BuildingStackManager() = default;
    std::vector<std::int32_t>& Stack();
    void Store();

    bool shRead_ = false;
    bool gzRead_ = false;
};

// The box button below the board: counts down and puts a box into the first free slot each time
// the countdown runs out; places the boxes other features ask for; fills the board after an
// absence; drops a puzzle piece for eligible players.
class HouseSpawner : public engine::Component {
  public:
    static inline HouseSpawner* instance = nullptr;
    static constexpr float kFasterBoxInterval = 5.0f;
    static constexpr float kGiftBoxProbability = 0.1f;
    static constexpr std::int32_t kPuzzleSeconds = 30;
    static constexpr float kBounceRate = 9.0f;

    float timeToSpawnNewChest = 10.0f;
    float timer = 0.0f;
    engine::WeakRef<engine::Text> timerText;
    engine::WeakObject chest;
    engine::WeakObject chestBG;
    engine::WeakRef<engine::Image> chestFill;
    engine::WeakObject fullText;
    engine::WeakObject countDownText;
    engine::WeakRef<engine::Image> chestImage;  // the button's box picture
    engine::WeakRef<engine::Image> fullImage;   // the full-board picture
    engine::WeakRef<engine::Image> chestBackground;
    engine::WeakRef<engine::Button> button;
    bool isNextMystery = false;
    bool isGridFull = false;
    std::int32_t level = 1;
    float puzzleTime = 0.0f;
    bool isPuzzleShowing = false;
    std::int32_t maxPuzleTime = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    bool SpawnNewHouseDirect(std::int32_t buildingId, ChestType chestType,
                             StatisticSource statisticSource, SpawnSource source);
    void SpawnNewHouse();
    void SpawnHouse(std::int32_t count);
    void SpawnFreeNewHouse();
    void BuffSpawnNewHouse();
    void SpawnGift(ChestType type);
    [[nodiscard]] bool HasFreeSlot() const;
    [[nodiscard]] bool GetGridFull() const { return isGridFull; }
    void CheckGridState();
    [[nodiscard]] std::int32_t GetMysterySpawnLevel();
    [[nodiscard]] static std::int32_t GetBuildingIdByLevel(std::int32_t level);
    // The building record of that level in the current city; nullptr when absent.
    [[nodiscard]] static const BuildingSData* GetBuildingByLevel(std::int32_t level);
    void OnClickChest();
    void UpdateChestLevel();
    void CheckNextNewHouse();
    void UpdateBottomChest();
    // How many boxes a catch-up after `seconds` away places now.
    [[nodiscard]] std::int32_t CatchUpCount(std::int32_t seconds) const;

  private:
    [[nodiscard]] float RestartInterval() const;
    void ShowCountdown();
    void AdvancePuzzle(float dt);
    engine::Routine CatchUp(std::int32_t seconds);
    engine::Routine CheckGridLater();
    void StepBounce(float dt);

    void OnGridEvent(void* sender, const EventArgs* args);
    void OnCityChange(void* sender, const ChangeCityTimeArgs* args);
    void OnReOpenGame(void* sender, const ReOpenGameArgs* args);
    void OnPuzzleDestory(void* sender, const EventArgs* args);

    std::vector<EventConnection> connections_;
    engine::Connection click_;
    std::int64_t shownSeconds_ = -1;  // the number on the countdown
    float bounce_ = -1.0f;            // bounce parameter; < 0 while no bounce runs
    bool bounceRising_ = false;
};

}  // namespace wumble
