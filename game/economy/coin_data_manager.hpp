#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/event_manager.hpp"

namespace wumble {

class MergeHouse;
class GainGoldUI;

// The constants of the merge-cash curves (first discovery, other merges).
struct MergeCashConstants {
    float aFirst = 11.7f;
    float bFirst = 2.554f;
    float xFirst = 1.03f;
    float aNotFirst = 2.3f;
    float bNotFirst = 0.3f;
    float xNotFirst = 0.9f;
};

// Cash before the budget of a first discovery at `level` (≥ 2): (a − ln(L − 1) × b) × x, +10 %
// for an even level and −10 % for an odd one, then −1 % when `draw` (0..99) is below 50 and +1 %
// otherwise. Single precision. Values of 0.15 and below are replaced by the caller's draw.
[[nodiscard]] float FirstBuildCash(std::int32_t level, std::int32_t draw,
                                   const MergeCashConstants& k = {});
// Cash before the budget of another merge at `level` when `rewardCount` rewards were counted
// (the stored count, from 1): (a − ln(k) × b) × x, −10 % for an even level and +10 % for an odd
// one, then the same ±1 %. Values of 0 and below are replaced by the caller's draw.
[[nodiscard]] float NotFirstBuildCash(std::int32_t level, std::int32_t rewardCount,
                                      std::int32_t draw, const MergeCashConstants& k = {});

// a and b equal within single-precision tolerance (relative 1e-6, or 8 × the smallest float).
[[nodiscard]] bool Approximately(float a, float b);

// The cash ledger (scene component, published in `Instance` while it lives). Cash is a float
// balance in base money units, capped at kMaxCash, stored under "kPlayerUserCoinData" on every
// change and reported to the game server after every change. Campaign players earn it by merges.
class CoinDataManager : public engine::Component {
  public:
    static inline CoinDataManager* Instance = nullptr;
    static constexpr float kMaxCash = 299.0f;
    static constexpr float kFirstBuildStock = 216.0f;
    static constexpr float kNotFirstBuildStock = 70.0f;

    float currentCoinCount = 0.0f;
    float currentMaxCoinValue = kMaxCash;
    // Scene references: the Random Rewards dialog and the cash label (either may be absent).
    engine::WeakRef<GainGoldUI> gainGoldUI;
    engine::WeakRef<engine::Text> coinText;

    // Publishes, reads the balance, fixes the cap and the budgets, counts the day, and clips a
    // balance above the cap.
    void Awake() override;
    // Shows the label and listens to "Merge::MergeHouse".
    void Start() override;
    void OnDestroy() override;
    // Returning from the background fixes the cap and counts the day again.
    void OnApplicationPause(bool paused) override;

    // The balance; a balance above the cap is first repaired to the cap and recorded as
    // "Cash_Abnormal".
    float GetCurrentCoin();
    // Credits merge cash: nothing at or above the cap; otherwise balance ← max(balance + value,
    // 0), stored; raises "MergeNewWumbleCash" for a first discovery with a house, else opens the
    // Random Rewards dialog when `openWindow`; shows the balance, raises "AddUserCash" and syncs.
    // A value that is not a finite number is logged and ignored.
    void addCoinCount(float value, bool openWindow, bool isFirstBuild, MergeHouse* house);
    // Credits cash without dialog or event; the label shows the plain balance with two decimals.
    void addCoinDirectly(float value);
    // Reports the balance and the cap to the game server (account sync); the answer only logs.
    void syncDataToServer();

    // True with a chance of min(percentRate, 100) %.
    [[nodiscard]] static bool hit100PercentRate(std::int32_t percentRate);
    [[nodiscard]] static bool maxOrEqual(float a, float b) { return Approximately(a, b) || a > b; }

    // The cash of a merge to `level`; `isFirstBuild`: the level is new since the last rebuild.
    void mergeHouseV3(std::int32_t level, bool isFirstBuild, MergeHouse* house, float aFirst,
                      float bFirst, float xFirst, float aNotFirst, float bNotFirst,
                      float xNotFirst);

    void updateMaxCoinValue();
    void updateDayIndex();

    // The float written as "klastOpenAppDate" for `nowMs`: the nearest float, stepped by one
    // unit back into today's local date when rounding carried it over midnight.
    [[nodiscard]] static float StoredDayTime(std::int64_t nowMs);

  private:
    void mergeHouse(void* sender, const MergeHouseArg* args);
    // Steps 1 and 2 of a credit; false when nothing was credited.
    bool Credit(float value);
    void StoreBalance() const;
    void ShowBalance();

    EventConnection mergeHouse_;
};

}  // namespace wumble
