#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/event_manager.hpp"

namespace wumble {

// The coin label: shows CurrencyManager's coins on a text, checking every third frame. The long
// form rolls its number up towards a higher balance and jumps to a lower one.
class CurrencyText : public engine::Component {
  public:
    enum class CurrencyType : std::int32_t { Long = 0, Short = 1 };

    static constexpr std::int64_t kMaxRollTimes = 40;
    static constexpr float kRollStepSeconds = 0.05f;
    static constexpr int kFramesPerCheck = 3;

    CurrencyType currencyType = CurrencyType::Long;
    // The text driven; the text component of the same object when not set.
    engine::WeakRef<engine::Text> text{engine::kOptionalReference};

    void Awake() override;
    // A roll cut short by hiding the label ends at its target when the label shows again.
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

    // Full number with comma thousands below 1 000 000 ("0" for zero), else the short format.
    [[nodiscard]] static std::string SetLongCoinText(std::int64_t value);

    [[nodiscard]] std::int64_t CoinStartCnt() const { return coinStartCnt_; }
    [[nodiscard]] std::int64_t CoinEndCnt() const { return coinEndCnt_; }
    [[nodiscard]] std::int64_t RollTimes() const { return rollTimes_; }
    [[nodiscard]] std::int64_t CoinAddition() const { return coinAddition_; }
    [[nodiscard]] bool Rolling() const { return rolling_; }

  private:
    void Check();
    void Show(std::int64_t value);
    void StartRollText();
    void StepRoll();

    std::int64_t coinStartCnt_ = 0;
    std::int64_t coinEndCnt_ = 0;
    std::int64_t rollTimes_ = 0;
    std::int64_t coinAddition_ = 0;
    int frames_ = 0;
    // The roll in progress: steps taken, and the game time of the next one.
    bool rolling_ = false;
    std::int64_t rollStep_ = 0;
    double nextStepAt_ = 0.0;
};

// The income label: the city's income per second in the short format followed by "/s", doubled
// while double income is active. Refreshed when created and on the board events that change it.
class IncreaseText : public engine::Component {
  public:
    // The text driven; the text component of the same object when not set.
    engine::WeakRef<engine::Text> text{engine::kOptionalReference};

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    void Refresh();

  private:
    void OnChange(void* sender, const EventArgs* args);

    std::vector<EventConnection> connections_;
    bool pending_ = false;  // a change was announced; the label reads the income at its update
};

}  // namespace wumble
