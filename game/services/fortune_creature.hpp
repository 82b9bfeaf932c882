#pragma once

#include <cstdint>

#include <string_view>

namespace wumble {

// The fortune creature (FortuneDogHelper): inactive while absent.
class FortuneCreature {
  public:
    static constexpr std::string_view kName = "FortuneCreature";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~FortuneCreature() = default;
    virtual bool IsFortuneDogActive() = 0;
    // The building id of a fortune creature to place; 0: none.
    virtual std::int32_t GenerateFortuneDog() = 0;
    // Whether the board holds one (the Android bridge asks).
    virtual bool hasFortuneDog() = 0;
    // The checks after a merge, in this order: this one, then generalFortuneDog.
    virtual void showExperienceFortuneDog(std::int32_t level, bool isFirstBuild) = 0;
    virtual void generalFortuneDog() = 0;
    // The game server's bonus configuration: the bonus text (bonus_cash with two decimals) and
    // the figures it was made from.
    virtual void SetBonusConfig(std::string_view fortuneBonusValue, float bonusValue,
                                float bonusCash, std::int32_t userAmount) = 0;

  protected:
    FortuneCreature() = default;
    FortuneCreature(const FortuneCreature&) = default;
    FortuneCreature& operator=(const FortuneCreature&) = default;
};

class FortuneCreature::Null : public FortuneCreature {
  public:
    bool IsFortuneDogActive() override { return false; }
    std::int32_t GenerateFortuneDog() override { return 0; }
    bool hasFortuneDog() override { return false; }
    void showExperienceFortuneDog(std::int32_t /*level*/, bool /*isFirstBuild*/) override {}
    void generalFortuneDog() override {}
    void SetBonusConfig(std::string_view /*fortuneBonusValue*/, float /*bonusValue*/,
                        float /*bonusCash*/, std::int32_t /*userAmount*/) override {}
};

}  // namespace wumble
