#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/scene/component.hpp"
#include "game/core/event_manager.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/service.hpp"

namespace wumble {

// The coin ledger of the current city (scene component, published in `instance` while it
// lives). Coins are a 64-bit whole number per city, stored as decimal text under city +
// "COINS" on every change. Every coin income of the game goes through AddCoins.
class CurrencyManager : public engine::Component {
  public:
    static inline CurrencyManager* instance = nullptr;

    // Default coins of a city read when the scene starts, and of a city switched to.
    static constexpr std::int64_t kStartCoins = 600;
    static constexpr std::int64_t kSwitchCoins = 500;

    std::int64_t coins = 0;

    // Reads the current city's coins and provides the CoinLedger service while it lives.
    void Awake() override;
    // Listens to "City::CityChange".
    void Start() override;
    void OnDestroy() override;

    // coins ← coins + trunc((1 + 0.1 × rebuildCount + b) × n), with b the active collection
    // boosts of type Increace; saturating at the int64 maximum.
    void AddCoins(std::int64_t n);
    // coins ← coins − n. Callers check first that coins ≥ n.
    void SubCoins(std::int64_t n);
    void ResetCoins();

    // The coins an income of `n` adds: trunc(factor × n) in single precision, factor =
    // 1 + 0.1 × rebuildCount + boost. Negative and NaN results give 0, too large ones the int64
    // maximum.
    [[nodiscard]] static std::int64_t AddedCoins(std::int64_t n, std::int32_t rebuildCount,
                                                 float boost);

    // The short coin format: "999", "1.00K", "12.3M", "123B", … Digits are cut, not rounded.
    [[nodiscard]] static std::string GetSuffix(std::int64_t num);

    // The coins stored for `city`; `defaultCoins` (stored) when absent. A text that is not a
    // decimal whole number is logged, kept under city + "COINS" + "_corrupt", and answers the
    // default; numbers beyond the int64 range saturate.
    [[nodiscard]] static std::int64_t ReadCoins(std::string_view city, std::int64_t defaultCoins);

  private:
    void OnCityChange(void* sender, const EventArgs* args);
    void Store() const;

    // The CoinLedger service over this ledger.
    class Ledger final : public CoinLedger {
      public:
        explicit Ledger(CurrencyManager& owner) : owner_(owner) {}
        void AddCoins(std::int64_t amount) override { owner_.AddCoins(amount); }
        std::string GetSuffix(std::int64_t amount) override {
            return CurrencyManager::GetSuffix(amount);
        }
        void ResetCoins() override { owner_.ResetCoins(); }

      private:
        CurrencyManager& owner_;
    };

    EventConnection cityChange_;
    Ledger ledger_{*this};
    ServiceHandle<CoinLedger> ledgerService_;
};

}  // namespace wumble
