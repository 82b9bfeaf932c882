#pragma once

#include <string_view>

namespace wumble {

// The haptic manager as the ledgers reach it.
class Haptics {
  public:
    static constexpr std::string_view kName = "Haptics";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~Haptics() = default;
    // A light haptic pulse.
    virtual void LightImpact() = 0;

  protected:
    Haptics() = default;
    Haptics(const Haptics&) = default;
    Haptics& operator=(const Haptics&) = default;
};

class Haptics::Null : public Haptics {
  public:
    void LightImpact() override {}
};

}  // namespace wumble
