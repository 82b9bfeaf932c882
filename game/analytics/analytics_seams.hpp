#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

namespace wumble {

// What the analytics front reads from features that live in other folders. Each member is named
// after its owner and answers what the game would see while that owner does not exist yet. The
// owners install their functions at start-up (AnalyticsSeams::Instance()).
struct AnalyticsSeams {
    // City state: whether the city manager exists, the current city's highest discovered
    // building level (City.discover) and its player level.
    struct {
        std::function<bool()> exists = [] { return false; };
        std::function<std::int32_t()> discover = [] { return 0; };
        std::function<std::int32_t()> level = [] { return 0; };
    } CityManager;

    // Level progress: whether its scene object exists.
    struct {
        std::function<bool()> exists = [] { return false; };
    } LevelProgress;

    // Coin ledger: whether it exists and the current city's coins.
    struct {
        std::function<bool()> exists = [] { return false; };
        std::function<std::int64_t()> coins = [] { return std::int64_t{0}; };
    } CurrencyManager;

    // Cash ledger: the cash balance.
    struct {
        std::function<float()> GetCurrentCoin = [] { return 0.0f; };
    } CoinDataManager;

    // Prize-center client: (type, balance) of every prize of its list, in list order.
    struct {
        std::function<std::vector<std::pair<std::int32_t, double>>()> fragmentBalances = [] {
            return std::vector<std::pair<std::int32_t, double>>{};
        };
    } PrizeManager;

    // The process's seams.
    static AnalyticsSeams& Instance();
};

}  // namespace wumble
