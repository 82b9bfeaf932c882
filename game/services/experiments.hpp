#pragma once

#include <cstdint>

#include <string_view>

namespace wumble {

// Experiments and user groups (ABTestHelper, ABTestManager), with their fixed answers while
// absent.
class Experiments {
  public:
    static constexpr std::string_view kName = "Experiments";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~Experiments() = default;
    // Refreshes the rebuild experiment's state (a city change, a rebuild discovery).
    virtual void RefreshRebuildExp() = 0;
    virtual bool IsMoreSlotTipsExp() = 0;
    virtual std::int32_t GetNoSlotTipType() = 0;
    virtual bool IsCitySwitchExp() = 0;
    virtual std::int32_t GetGiftBoxStrategy() = 0;
    // The red-dot switch (0 turns every red dot off).
    virtual std::int32_t DIV_RED_DOT() = 0;
    virtual bool IsNewAutoMergeUI() = 0;
    // Whether the haptic setting is offered.
    virtual bool HasHaptic() = 0;

  protected:
    Experiments() = default;
    Experiments(const Experiments&) = default;
    Experiments& operator=(const Experiments&) = default;
};

class Experiments::Null : public Experiments {
  public:
    void RefreshRebuildExp() override {}
    bool IsMoreSlotTipsExp() override { return false; }
    std::int32_t GetNoSlotTipType() override { return 3; }
    bool IsCitySwitchExp() override { return false; }
    std::int32_t GetGiftBoxStrategy() override { return 1; }
    std::int32_t DIV_RED_DOT() override { return 1; }
    bool IsNewAutoMergeUI() override { return false; }
    bool HasHaptic() override { return false; }
};

}  // namespace wumble
