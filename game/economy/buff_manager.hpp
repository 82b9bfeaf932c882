#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/event_manager.hpp"
#include "game/services/boosts.hpp"
#include "game/services/service.hpp"

namespace wumble {

// The four timed boosts of the current city. Each runs until its end time, a local date-time
// stored under its key + the city name, so a boost runs on wall-clock time also while the game is
// closed and ends at its end time across a restart. An absent end time is written as now (ended);
// an unreadable one is logged and counts as absent. The end times are read from the store when
// the manager starts and when the city changes, and written through on every change, so a query
// costs no store read.
//
// While it lives it provides the Boosts service (with NewBuffManager's permanent sums), and each
// frame it keeps DoubleIncome::IsDoubleCoin, the remaining-time labels and the auto-merge button
// in step with the end times.
class BuffManager : public engine::Component {
  public:
    static inline BuffManager* Instance = nullptr;

    enum class Kind : std::size_t { DoubleIncome = 0, BetterBox = 1, FasterBox = 2, AutoMerge = 3 };
    static constexpr std::size_t kKinds = 4;

    // The double income's remaining time (empty while it is off) and the "x2" tip shown instead.
    engine::WeakRef<engine::Text> doubleTimeText;
    engine::WeakObject doubleTip{engine::kOptionalReference};
    // The better-box and faster-box icons, shown while their boost runs, with their times.
    engine::WeakObject betterBoxIcon;
    engine::WeakRef<engine::Text> betterBoxTimeText;
    engine::WeakObject fasterBoxIcon;
    engine::WeakRef<engine::Text> fasterBoxTimeText;
    // The auto-merge remaining-time label and the button that buys auto-merge, disabled while it
    // runs.
    engine::WeakRef<engine::Text> autoMergeTimeText;
    engine::WeakRef<engine::Button> autoMergeButton;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

    // End ← max(end, now) + seconds; a negative or absurd amount adds nothing beyond the
    // saturated end.
    void AddDoubleIncomeTime(std::int32_t seconds);
    void AddBetterBoxTime(std::int32_t seconds);
    void AddFasterBoxTime(std::int32_t seconds);
    // Also disables the auto-merge button.
    void AddAutoMergeTime(float second);

    [[nodiscard]] bool HasDoubleIncome() const { return Active(Kind::DoubleIncome); }
    [[nodiscard]] bool HasBetterBoxBuff() const { return Active(Kind::BetterBox); }
    [[nodiscard]] bool HasFasterBoxBuff() const { return Active(Kind::FasterBox); }
    [[nodiscard]] bool HasAutoMergeBuff() const { return Active(Kind::AutoMerge); }

    // End times as UTC milliseconds (whole seconds: what the stored text reads back to); a set
    // stores the key.
    [[nodiscard]] std::int64_t DoubleTimeTo() const { return End(Kind::DoubleIncome); }
    void DoubleTimeTo(std::int64_t utcMs) { SetEnd(Kind::DoubleIncome, utcMs); }
    [[nodiscard]] std::int64_t BetterBoxTimeTo() const { return End(Kind::BetterBox); }
    void BetterBoxTimeTo(std::int64_t utcMs) { SetEnd(Kind::BetterBox, utcMs); }
    [[nodiscard]] std::int64_t FasterGetBoxTimeTo() const { return End(Kind::FasterBox); }
    void FasterGetBoxTimeTo(std::int64_t utcMs) { SetEnd(Kind::FasterBox, utcMs); }
    [[nodiscard]] std::int64_t AutoMergeTimeTo() const { return End(Kind::AutoMerge); }
    void AutoMergeTimeTo(std::int64_t utcMs) { SetEnd(Kind::AutoMerge, utcMs); }

    // Whole seconds left, rounded up; 0 once ended.
    [[nodiscard]] std::int64_t SecondsLeft(Kind kind) const;

    // Ends all four now (a rebuild).
    void ResetBuffWhenRebuild();
    void SetAutoMergeEnable(bool enable);

    [[nodiscard]] const std::string& currentCityName() const { return currentCityName_; }

    // The preference key of a boost's end time in `city`.
    [[nodiscard]] static std::string Key(Kind kind, std::string_view city);

  private:
    [[nodiscard]] std::int64_t End(Kind kind) const {
        return endTimes_[static_cast<std::size_t>(kind)];
    }
    [[nodiscard]] bool Active(Kind kind) const;
    void SetEnd(Kind kind, std::int64_t utcMs);
    void AddTime(Kind kind, double seconds);
    // Reads the current city's four end times from the store.
    void LoadCity();
    void ApplyAutoMergeRule();
    void ShowSeconds(engine::Text* text, std::int64_t seconds, bool clearAtZero,
                     std::int64_t& shown);

    void OnCityChange(void* sender, const EventArgs* args);
    void OnAdShow(void* sender, const EventArgs* args);
    void OnAdClose(void* sender, const EventArgs* args);

    class Provider final : public Boosts {
      public:
        explicit Provider(BuffManager& owner) : owner_(owner) {}
        bool HasBetterBoxBuff() override { return owner_.HasBetterBoxBuff(); }
        bool HasFasterBoxBuff() override { return owner_.HasFasterBoxBuff(); }
        bool IsAutoMerge() override { return owner_.HasAutoMergeBuff(); }
        bool IsDoubleCoin() override { return owner_.HasDoubleIncome(); }
        float GetBuffbyType(std::int32_t type) override;
        void ResetBuffWhenRebuild() override { owner_.ResetBuffWhenRebuild(); }
        void AddAutoMergeTime(float seconds) override { owner_.AddAutoMergeTime(seconds); }

      private:
        BuffManager& owner_;
    };

    std::string currentCityName_;
    std::array<std::int64_t, kKinds> endTimes_{};
    // Seconds left of each boost when an ad began (AD::Show), put back when it closes.
    std::array<double, kKinds> remainTimes_{};
    bool started_ = false;
    bool autoMergeShown_ = false;
    // The whole seconds each label shows (−1: none), so a label is set only when it changes.
    std::int64_t doubleShown_ = -1;
    std::int64_t betterShown_ = -1;
    std::int64_t fasterShown_ = -1;
    std::int64_t autoMergeShownSeconds_ = -1;

    Provider provider_{*this};
    ServiceHandle<Boosts> installed_;
    std::vector<EventConnection> connections_;
};

}  // namespace wumble
