/*
 * Keeps the coin balance of the current city as a 64-bit integer and stores it as decimal text
 * under a key made from the city name. Awake and OnCityChange load it through ReadCoins, while
 * AddCoins, SubCoins and ResetCoins change it and write it back at once through Store. Additions
 * are raised by rebuilds and boosts; subtractions are taken as given. Sums saturate at the integer
 * limits instead of wrapping.
 */
#include "game/economy/currency_manager.hpp"

#include <charconv>
#include <limits>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/board/city_manager.hpp"
#include "game/core/event_define.hpp"
#include "game/core/saturating.hpp"
#include "game/save/persisten_data_helper.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/boosts.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/service.hpp"

namespace wumble {

namespace {

// The collection boost type that raises every income.
constexpr std::int32_t kBuffTypeIncreace = 0;

constexpr std::string_view kCorruptSuffix = "_corrupt";

std::string CoinsKey(std::string_view city) {
    return std::string(city) + std::string(prefkeys::COINS);
}

}  // namespace

std::int64_t CurrencyManager::AddedCoins(std::int64_t n, std::int32_t rebuildCount, float boost) {
    // Each rebuild adds 10 % and the boost is added to that, not multiplied: n = 100 with 5
    // rebuilds and a boost of 0.5 gives 100 × 2 = 200. The product is single precision, so amounts
    // above 2^24 may lose their last digits.
    const float factor = 1.0f + 0.1f * static_cast<float>(rebuildCount) + boost;
    const float product = factor * static_cast<float>(n);
    return SaturatingToInt64(product);
}

std::string CurrencyManager::GetSuffix(std::int64_t num) {
    std::string s = std::to_string(num);
    // Negative numbers also leave here, in full and without a unit.
    if (num < 1000) {
        return s;
    }
    static constexpr std::string_view kUnits[] = {"", "K", "M", "B", "T", "Qa", "Qi", "S"};
    const std::size_t n = s.size();
    // Subtracting 1 keeps six digits in the K group: 123456 has g = 1 and shows as 123K. Digits
    // are cut, not rounded, so 12345 gives 12.3K and 1999 gives 1.99K.
    const std::size_t g = (n - 1) / 3;
    const std::string_view unit = g < std::size(kUnits) ? kUnits[g] : std::string_view{};
    std::string out;
    switch (n % 3) {
        case 0:
            out = s.substr(0, 3);
            break;
        case 2:
            out = s.substr(0, 2) + "." + s.substr(2, 1);
            break;
        default:
            out = s.substr(0, 1) + "." + s.substr(1, 2);
            break;
    }
    out += unit;
    return out;
}

std::int64_t CurrencyManager::ReadCoins(std::string_view city, std::int64_t defaultCoins) {
    const std::string key = CoinsKey(city);
    const std::string text = PersistenDataHelper::GetString(key, std::to_string(defaultCoins));
    std::int64_t value = 0;
    const char* begin = text.data();
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    // The whole text must be consumed; "12a" stops early and is treated as unreadable.
    if (stop == end && error == std::errc{}) {
        return value;
    }
    // The digits are valid but too large, and from_chars leaves value untouched, so the sign is
    // taken from the text to choose the limit.
    if (stop == end && error == std::errc::result_out_of_range && !text.empty()) {
        return text.front() == '-' ? std::numeric_limits<std::int64_t>::min()
                                   : std::numeric_limits<std::int64_t>::max();
    }
    engine::log::Error("Coins of " + std::string(city) + " are not a whole number: \"" + text +
                       "\"; kept under " + key + std::string(kCorruptSuffix));
    const std::string backup = key + std::string(kCorruptSuffix);
    // An existing backup is kept, so a later unreadable text does not replace the first one.
    if (!engine::Prefs().HasKey(backup)) {
        engine::Prefs().SetString(backup, text);
    }
    return defaultCoins;
}

void CurrencyManager::Awake() {
    instance = this;
    coins = ReadCoins(BoardCity().currentCityName(), kStartCoins);
    ledgerService_.Reset(ledger_);
}

void CurrencyManager::Start() {
    cityChange_ = EventManager::Instance().Connect(
        EventDefine::CityChange, EventHandler::Bind<&CurrencyManager::OnCityChange>(*this));
}

void CurrencyManager::OnDestroy() {
    cityChange_.Disconnect();
    ledgerService_.End();
    if (instance == this) {
        instance = nullptr;
    }
}

void CurrencyManager::Store() const {
    PersistenDataHelper::SetString(CoinsKey(BoardCity().currentCityName()), std::to_string(coins));
}

void CurrencyManager::AddCoins(std::int64_t n) {
    const std::int32_t rebuildCount = BoardCity().currentCity().rebuildCount;
    const float boost = Service<Boosts>::Get().GetBuffbyType(kBuffTypeIncreace);
    coins = SaturatingAdd(coins, AddedCoins(n, rebuildCount, boost));
    Store();
}

void CurrencyManager::SubCoins(std::int64_t n) {
    // Negating the smallest 64-bit integer would overflow, so its magnitude is added in two parts,
    // the largest value and then 1.
    coins = n == std::numeric_limits<std::int64_t>::min()
                ? SaturatingAdd(SaturatingAdd(coins, std::numeric_limits<std::int64_t>::max()), 1)
                : SaturatingAdd(coins, -n);
    Store();
}

void CurrencyManager::ResetCoins() {
    coins = 0;
    Store();
}

void CurrencyManager::OnCityChange(void* /*sender*/, const EventArgs* /*args*/) {
    // A city without stored coins gets kSwitchCoins here, not the kStartCoins used by Awake.
    coins = ReadCoins(BoardCity().currentCityName(), kSwitchCoins);
}

}  // namespace wumble
