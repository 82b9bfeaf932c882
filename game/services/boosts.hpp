#pragma once

#include <cstdint>

#include <string_view>

namespace wumble {

// Timed and permanent boosts (BuffManager, DoubleIncome, NewBuffManager). Without them no boost is
// active.
class Boosts {
  public:
    static constexpr std::string_view kName = "Boosts";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~Boosts() = default;
    virtual bool HasBetterBoxBuff() = 0;
    virtual bool HasFasterBoxBuff() = 0;
    // Whether the auto-merge boost runs.
    virtual bool IsAutoMerge() = 0;
    // Whether double income runs.
    virtual bool IsDoubleCoin() = 0;
    // Permanent boosts by BuffType (Increace 0, Mystery 1, DoubleCrit 2): the sum of effects.
    virtual float GetBuffbyType(std::int32_t type) = 0;
    // All end times to now (a rebuild).
    virtual void ResetBuffWhenRebuild() = 0;
    // Adds `seconds` of auto-merge, counted from its end or from now when it has ended.
    virtual void AddAutoMergeTime(float seconds) = 0;

  protected:
    Boosts() = default;
    Boosts(const Boosts&) = default;
    Boosts& operator=(const Boosts&) = default;
};

class Boosts::Null : public Boosts {
  public:
    bool HasBetterBoxBuff() override { return false; }
    bool HasFasterBoxBuff() override { return false; }
    bool IsAutoMerge() override { return false; }
    bool IsDoubleCoin() override { return false; }
    float GetBuffbyType(std::int32_t /*type*/) override { return 0.0f; }
    void ResetBuffWhenRebuild() override {}
    void AddAutoMergeTime(float /*seconds*/) override {}
};

}  // namespace wumble
