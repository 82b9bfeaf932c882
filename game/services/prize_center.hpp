#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <string_view>

namespace wumble {

// The prize-center client (PrizeManager).
class PrizeCenter {
  public:
    static constexpr std::string_view kName = "PrizeCenter";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~PrizeCenter() = default;
    // (type, balance) of every prize of its list, in list order.
    virtual std::vector<std::pair<std::int32_t, double>> fragmentBalances() = 0;

  protected:
    PrizeCenter() = default;
    PrizeCenter(const PrizeCenter&) = default;
    PrizeCenter& operator=(const PrizeCenter&) = default;
};

class PrizeCenter::Null : public PrizeCenter {
  public:
    std::vector<std::pair<std::int32_t, double>> fragmentBalances() override { return {}; }
};

}  // namespace wumble
