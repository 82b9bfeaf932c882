#pragma once

#include <string_view>

namespace wumble {

// The shop (ShopManager).
class Shop {
  public:
    static constexpr std::string_view kName = "Shop";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~Shop() = default;
    virtual void Init() = 0;
    virtual void Rebuild() = 0;
    virtual bool shouldDisplayRedDot() = 0;

  protected:
    Shop() = default;
    Shop(const Shop&) = default;
    Shop& operator=(const Shop&) = default;
};

class Shop::Null : public Shop {
  public:
    void Init() override {}
    void Rebuild() override {}
    bool shouldDisplayRedDot() override { return false; }
};

}  // namespace wumble
