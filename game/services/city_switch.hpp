#pragma once

#include <string_view>

namespace wumble {

// The city switcher (CityChangeUI).
class CitySwitch {
  public:
    static constexpr std::string_view kName = "CitySwitch";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~CitySwitch() = default;
    // Whether switching is allowed yet (its static flag, false until set).
    virtual bool CanSwitchCity() = 0;

  protected:
    CitySwitch() = default;
    CitySwitch(const CitySwitch&) = default;
    CitySwitch& operator=(const CitySwitch&) = default;
};

class CitySwitch::Null : public CitySwitch {
  public:
    bool CanSwitchCity() override { return false; }
};

}  // namespace wumble
