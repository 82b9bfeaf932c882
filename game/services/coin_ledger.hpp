#pragma once

#include <cstdint>
#include <string>

#include <string_view>

namespace wumble {

// The coin ledger (CurrencyManager): the board's and the city's way to the current city's coins.
class CoinLedger {
  public:
    static constexpr std::string_view kName = "CoinLedger";
    // The answers while no provider is installed; tests derive from it to change one answer.
    class Null;

    virtual ~CoinLedger() = default;
    // Every coin income of the board goes through here.
    virtual void AddCoins(std::int64_t amount) = 0;
    // The short coin format ("1.00K"); without a ledger, the plain decimal text.
    virtual std::string GetSuffix(std::int64_t amount) = 0;
    // The current city's coins go to 0 (a rebuild).
    virtual void ResetCoins() = 0;

  protected:
    CoinLedger() = default;
    CoinLedger(const CoinLedger&) = default;
    CoinLedger& operator=(const CoinLedger&) = default;
};

class CoinLedger::Null : public CoinLedger {
  public:
    void AddCoins(std::int64_t /*amount*/) override {}
    std::string GetSuffix(std::int64_t amount) override { return std::to_string(amount); }
    void ResetCoins() override {}
};

}  // namespace wumble
