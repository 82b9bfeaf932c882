#pragma once

#include <array>
#include <cstdint>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/signal.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/event_manager.hpp"

namespace wumble {

// Experience, the player level of the current city, which slots exist, and the board's zoom.
// A slot is enabled when GetGridLevel() ≥ its levelToUnlock; the slots of the next grid level show
// as the locked ad slot, higher ones are hidden.
class LevelProgress : public engine::Component {
  public:
    static inline LevelProgress* instance = nullptr;
    static constexpr std::int32_t MAX_ROW = 6;
    static constexpr float kFullBarWidth = 132.0f;
    static constexpr std::array<std::int32_t, 6> levelRange = {1, 2, 5, 8, 12, 16};
    static constexpr std::array<float, 6> slotViewSize = {5.0f / 3.0f, 10.0f / 7.0f, 1.25f,
                                                          1.25f,       1.0f,         1.0f};
    // Not applied: this board scales about its centre (see SetUpBoard).
    static constexpr std::array<float, 6> slotOffsetX = {0, 45, 0, 0, 0, 0};
    static constexpr std::array<std::int32_t, 6> bottomGridHidden = {3, 2, 2, 1, 1, 0};

    engine::WeakRef<engine::Text> levelText;
    engine::WeakRef<engine::Image> fillImage;
    engine::WeakObject gridLGTransform;
    engine::WeakRef<engine::GridLayoutGroup> gridLayoutGroup;
    engine::WeakObject dragParent;
    std::int32_t currentLevel = 1;
    std::int64_t allXP = 0;
    std::int64_t currentXP = 0;

    // The most one level needs (from level 55 on every level needs this).
    static constexpr std::int64_t kMaxXpToNextLevel = 2147483647;

    // trunc((e^(0.35(L+1)) − e^(0.35L)) × 25) in single precision, at most kMaxXpToNextLevel.
    [[nodiscard]] static std::int64_t CalculateXpToNextLevel(std::int32_t level);
    // Sum of CalculateXpToNextLevel(l) for l = 1 … L−1. The steps are 0 from the level where
    // the curve overflows single precision on, so any int32 level takes at most that many steps.
    [[nodiscard]] static std::int64_t getTotalExpByLevel(std::int32_t level);
    // The layout row for grid level + 1 = g: the largest i with levelRange[i] ≤ g; −1 for none.
    [[nodiscard]] static std::int32_t LayoutRow(std::int32_t g);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    void AddXP(std::int64_t exp);
    void LevelUp();
    [[nodiscard]] std::int32_t GetGridLevel();
    [[nodiscard]] std::int32_t GetGridCount() const;
    [[nodiscard]] std::int32_t ADLevel();
    void ADLevel(std::int32_t value);
    void SetGridLevelUp();
    void ResetADLevelWhenRebuild();
    void SetUpBoard();
    // The layout row chosen by the last SetUpBoard (−1 before).
    [[nodiscard]] std::int32_t layoutRow() const { return layoutRow_; }

    // The router's no-slot tip as this board serves it.
    static void ShowNoSlotTip();

  private:
    void SetUp();
    void DrawBar();
    // Some slot of the board has `level` as its unlock level.
    [[nodiscard]] static bool HasSlotOfLevel(std::int32_t level);
    void OnCityChange(void* sender, const EventArgs* args);

    EventConnection cityChange_;
    std::int32_t adLevel_ = -1;
    bool initConfig_ = false;
    engine::Vec2 originalGridLGPos_{};
    std::int32_t layoutRow_ = -1;
};

// The extra-slot offer: a rewarded video buys the ad slot one level early. Its buttons are bound
// to OnVideoButton and OnCloseButton where the dialog is built.
class ADUpgradeSlotDialog : public engine::Component {
  public:
    static constexpr const char* kPlacement = "orchel_new_kennel_R";
    std::int32_t index = 0;
    // The dialog's visible part; the component's own object stays active to keep listening.
    engine::WeakObject panel;

    void Awake() override;
    void Show();
    void Hide();
    void OnVideoButton();
    // Hides.
    void OnCloseButton();
    [[nodiscard]] bool shown() const;

  private:
    void OnGridUpgradeClick(void* sender, const GridUpgradeArgs* args);
    EventConnection gridUpgrade_;
};

}  // namespace wumble
