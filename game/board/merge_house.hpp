#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/render/bitmap.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/board/building.hpp"
#include "game/core/event_manager.hpp"
#include "game/core/period_timer.hpp"

namespace engine {
class TweenManager;
}

namespace wumble {

// The tweens of the frame loop that drives `object`'s scene (an idle manager when none does).
[[nodiscard]] engine::TweenManager& BoardTweens(const engine::GameObject& object);

// The creature picture of a piece: a sprite image (and a skeletal view this game does not draw).
class BuildingObject : public engine::Component {
  public:
    engine::WeakRef<engine::Image> img;
    engine::WeakObject skeletonImg{engine::kOptionalReference};
    float skeletonMovePosY = 26.0f;

    void Start() override;
    // Shows "Sprites/Buildings/" + icon; grey (the locked look) when not unlocked.
    void SetBuildingData(const BuildingSData& record, bool unlocked);
};

// The on-screen object of one occupied slot: the building of a city entry, or the box it came in
// until opened. An opened piece produces coins every timeToProduceCoins seconds.
class MergeHouse : public engine::Component {
  public:
    static constexpr float kTimeToProduceCoins = 2.5f;
    static constexpr float kProductionPopupSeconds = 0.6f;
    static constexpr float kSpriteDelay = 0.1f;
    static constexpr float kMergeEffectSeconds = 0.5f;
    // The opening effect plays once over the creature it reveals.
    static constexpr float kChestOpenEffectSeconds = 0.5f;

    std::shared_ptr<Building> building;
    bool isUnpacked = false;
    engine::WeakObject visual;  // scaled while dragged
    engine::WeakObject unpackedObject;
    engine::WeakObject chestObject;
    engine::WeakObject puzzleObject;
    engine::WeakRef<BuildingObject> buildingObject;
    engine::WeakRef<engine::Image> chestImage;
    engine::WeakRef<engine::Image> wireframeImage;
    engine::WeakRef<engine::Image> lvlImage;
    engine::WeakRef<engine::Text> lvlText;
    engine::WeakObject chestOpenEffect;
    float productionTimer = 0.0f;
    float timeToProduceCoins = kTimeToProduceCoins;
    engine::WeakObject productionAnimation;
    engine::WeakRef<engine::Text> productionText;
    engine::WeakObject mergeEffect;
    // The tutorial id given by the slot ("Guide_0", "Guide_1"), empty otherwise.
    std::string tutorialId;

    void Init(std::shared_ptr<Building> value) { building = std::move(value); }

    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // Derived values of the building.
    [[nodiscard]] std::int32_t id() const { return building ? building->id : -1; }
    [[nodiscard]] std::int32_t buildingLevel() const;
    [[nodiscard]] std::int32_t exp() const { return buildingLevel() - 1; }
    [[nodiscard]] const BuildingSData* staticData() const;
    [[nodiscard]] ChestType chestType() const {
        return building ? building->type : ChestType::normal;
    }

    void SetHouse(bool updateSpriteDelay);
    void OpenBoxAtInit(bool fromInit);
    // The tap on a packed piece; the opening runs at the end of the frame.
    void OnClick();
    bool LevelUp();
    bool LevelUpByOne();
    bool LevelUpUp();
    void PlayLevelUpEffect();
    [[nodiscard]] bool IsMaxMysteryLevel() const;
    [[nodiscard]] std::int64_t GetProduction() const;
    void DestroyPuzzle();

    // Production amount of the last pop-up (what was handed to AddCoins).
    [[nodiscard]] std::int64_t lastProduction() const { return lastProduction_; }
    [[nodiscard]] bool highlighted() const;
    // The slot index of this piece's city entry, or −1.
    [[nodiscard]] std::int32_t SlotIndex() const;

  private:
    engine::Routine ClickRoutine();
    engine::Routine DelayedSprite();
    void ShowBuildingPicture();
    void MarkOpen();
    void RaiseOpenHouse();

    void OnSpawnLevelChange(void* sender, const EventArgs* args);
    void OnBeginDrag(void* sender, const BeginDragArgs* args);
    void OnEndHighlight(void* sender, const EventArgs* args);

    EventConnection spawnLevel_;
    EventConnection beginDrag_;
    EventConnection endDrag_;
    EventConnection sell_;
    PeriodTimer productionClock_;  // adds the frame times to productionTimer
    bool clickPending_ = false;
    std::int64_t lastProduction_ = 0;
    float popupTimer_ = 0.0f;        // seconds until the production pop-up hides
    float mergeEffectTimer_ = 0.0f;  // seconds until the merge effect hides
    float openEffectTimer_ = 0.0f;   // seconds until the opening effect hides
    engine::RoutineHandle sprite_;
};

}  // namespace wumble
