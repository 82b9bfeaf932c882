#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/bitmap.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/board/building.hpp"
#include "game/core/event_manager.hpp"

namespace wumble {

class ItemSlot;
class MergeHouse;

// The tag of a slot (and of the drag layer) while a piece is taken out of it or moved into it.
inline constexpr std::string_view kTagMoving = "Moving";
inline constexpr std::string_view kTagUntagged = "Untagged";
// Design pixels per world unit of the drag offsets.
inline constexpr float kWorldUnit = 100.0f;

// The board's slot manager: the slots in board order, the drag layer and the piece template.
// The busy flag serialises board animations: no drag starts while a move, swap or return runs.
class MergeManager : public engine::Component {
  public:
    static inline MergeManager* instance = nullptr;

    engine::GameObject* selectedItemSlot = nullptr;
    engine::WeakObject dragParent;
    std::vector<ItemSlot*> itemSlots;
    std::string houseTemplate;
    engine::WeakObject gameplayCanvas;
    engine::WeakObject mergeGameUI{engine::kOptionalReference};
    // Box sprite by ChestType.
    std::array<const engine::Sprite*, 4> chests{};
    // The merge highlight (spritesWireframe[0] of the pieces).
    const engine::Sprite* highlightSprite = nullptr;
    bool isHouseSwapingOrMoving = false;

    void Awake() override;
    void OnDestroy() override;

    [[nodiscard]] ItemSlot* GetFreeItemSlot() const;
    [[nodiscard]] std::int32_t GetFreeItemSlotCount() const;
    [[nodiscard]] ItemSlot* GetAdGridItemSlot() const;
    [[nodiscard]] std::int32_t GetActiveSlotCount() const;
    [[nodiscard]] bool IsHouseSwapingOrMoving() const { return isHouseSwapingOrMoving; }
    void SetHouseSwaping(bool value) { isHouseSwapingOrMoving = value; }

  private:
    void OnRebuildState(void* sender, const EventArgs* args);
    EventConnection cityChange_;
    EventConnection rebuildDiscover_;
};

// One board slot: shows at most one piece (a child object with MergeHouse).
class ItemSlot : public engine::Component,
                 public engine::IDropHandler,
                 public engine::IPointerEnterHandler,
                 public engine::IPointerExitHandler {
  public:
    static constexpr float kHintPeriod = 6.0f;

    // Index 0: the normal slot; 1: the slot that can be bought with a video.
    std::array<const engine::Sprite*, 2> gridSprite{};
    bool isADGrid = false;
    std::int32_t levelToUnlock = 0;
    std::int32_t index = 0;
    engine::WeakRef<engine::Image> image;      // the slot's picture (scaled as feedback)
    engine::WeakRef<engine::Button> button;    // active only on the ad slot
    engine::WeakRef<engine::Image> tipsImage;  // the hint that more slots can be bought

    void Start() override;
    void OnDestroy() override;

    [[nodiscard]] bool IsEnable() const;
    // The piece in the slot, or nullptr.
    [[nodiscard]] MergeHouse* item() const;
    void Init();
    void SetADGridState(bool value);
    void StartMoreSlotTipsAnim();
    void StopMoreSlotTipsAnim();
    [[nodiscard]] bool tipsRunning() const;

    // A new piece of `building` at the slot's centre (not yet started).
    MergeHouse* CreatePiece(std::shared_ptr<Building> building);
    [[nodiscard]] bool IsMoving() const;

    void OnDrop(engine::PointerEventData& data) override;
    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

  private:
    void OnCityChange(void* sender, const EventArgs* args);
    void OnButton();
    engine::Routine TipsRoutine();
    void Merge(MergeHouse& dragged, MergeHouse& target);

    EventConnection cityChange_;
    engine::Connection click_;
    engine::RoutineHandle tips_;
};

// The drag protocol of one piece. The dragged piece and its start slot are shared by all pieces.
class DragHandler : public engine::Component,
                    public engine::IPointerDownHandler,
                    public engine::IBeginDragHandler,
                    public engine::IDragHandler,
                    public engine::IEndDragHandler,
                    public engine::IPointerUpHandler,
                    public engine::IPointerClickHandler {
  public:
    static inline engine::WeakRef<MergeHouse> itemBeingDragged;
    static inline engine::WeakRef<ItemSlot> startParent;
    bool canDrag = true;
    engine::Vec2 startPosition{};

    void OnPointerDown(engine::PointerEventData& data) override;
    void OnBeginDrag(engine::PointerEventData& data) override;
    void OnDrag(engine::PointerEventData& data) override;
    void OnEndDrag(engine::PointerEventData& data) override;
    void OnPointerUp(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;
    void OnApplicationPause(bool paused) override;

    // Empties the city entry of the start slot.
    static void RemoveOriginal();

  private:
    [[nodiscard]] MergeHouse* house() const;
    void ReturnToStart();
};

// The slot of board index `index` of the board's manager; null without a board or such a slot.
[[nodiscard]] ItemSlot* FindItemSlot(std::int32_t index);

// Makes a piece (its whole subtree) transparent to pointer hits or not.
void SetReceivesHits(engine::GameObject& piece, bool receives);
[[nodiscard]] bool ReceivesHits(const engine::GameObject& piece);

// The trash: a dragged piece released over it is sold for its base price.
class BuildingTrash : public engine::Component, public engine::IDropHandler {
  public:
    static constexpr float kEarningsSeconds = 0.6f;
    static inline BuildingTrash* instance = nullptr;

    engine::WeakObject earnings;
    engine::WeakRef<engine::Text> earningsText;
    engine::WeakObject trashMove;  // the holder that slides out while dragging

    void Awake() override;
    void Update() override;
    void OnDestroy() override;
    void OnDrop(engine::PointerEventData& data) override;

    // The amount of the last sale.
    [[nodiscard]] std::int64_t lastSale() const { return lastSale_; }

  private:
    void OnBeginDrag(void* sender, const EventArgs* args);
    void OnEndDrag(void* sender, const EventArgs* args);

    EventConnection beginDrag_;
    EventConnection endDrag_;
    float earningsTimer_ = 0.0f;
    std::int64_t lastSale_ = 0;
};

// Local positions of the trash holder: resting and slid out while a piece is dragged.
inline constexpr engine::Vec2 kTrashRest{-360.0f, 400.0f};
inline constexpr engine::Vec2 kTrashOut{-333.0f, 400.0f};

}  // namespace wumble
