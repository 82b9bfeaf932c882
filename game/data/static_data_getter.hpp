#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "game/data/static_data.hpp"

namespace wumble {

// What the country reader needs from the device and the preference store.
class CountryEnvironment {
  public:
    CountryEnvironment() = default;
    CountryEnvironment(const CountryEnvironment&) = delete;
    CountryEnvironment& operator=(const CountryEnvironment&) = delete;
    virtual ~CountryEnvironment() = default;

    // Preference "CountrySide" (default empty).
    [[nodiscard]] virtual std::string CountrySide() = 0;
    virtual void CountrySide(std::string_view code) = 0;
    // The code the player chose in the country chooser, kept across runs (default empty).
    [[nodiscard]] virtual std::string PlayerCountry() = 0;
    virtual void PlayerCountry(std::string_view code) = 0;
    // Preference "GDPR_ACCEPTED" is not 0.
    [[nodiscard]] virtual bool PrivacyAccepted() = 0;
    // The device's country code (the Android side's "getCountryCode").
    [[nodiscard]] virtual std::string DeviceCountryCode() = 0;
};

// An environment held in memory: nothing stored across runs, consent not given, device "US".
class MemoryCountryEnvironment final : public CountryEnvironment {
  public:
    std::string countrySide;
    std::string playerCountry;
    bool privacyAccepted = false;
    std::string deviceCountryCode = "US";

    std::string CountrySide() override { return countrySide; }
    void CountrySide(std::string_view code) override { countrySide = std::string(code); }
    std::string PlayerCountry() override { return playerCountry; }
    void PlayerCountry(std::string_view code) override { playerCountry = std::string(code); }
    bool PrivacyAccepted() override { return privacyAccepted; }
    std::string DeviceCountryCode() override { return deviceCountryCode; }
};

// The country configuration: which row of the country table applies, and how cash is shown.
// All static; the first use takes the game registry's country table and the installed
// environment, chooses the country and logs "Country Code=" + code.
class StaticDataGetter {
  public:
    StaticDataGetter() = delete;

    // Replaces the environment (the game installs the preference store and the Android side at
    // start) and forgets the chosen row, so that the next use chooses again.
    static void SetEnvironment(std::unique_ptr<CountryEnvironment> environment);
    // Uses `table` instead of the game registry's (tools, tests; nullptr: the registry's again);
    // forgets the chosen row.
    static void UseTable(const StaticTable<LocalLanguageConfigSData>* table);

    // The country of this run, stored as the chosen one: the player's choice when there is
    // one; otherwise the device's country, or "US" for a player without a stored code who
    // accepted the privacy consent.
    [[nodiscard]] static std::string InitCode();
    // Chooses the row of `country` when none is chosen yet; falls back to the "US" row.
    static void GetConfig(std::string_view country);
    // The player's choice: chooses the last row of `code` and stores the code as the chosen
    // country and as the player's, so that later runs keep it; an unknown code changes nothing.
    static void ChangeCountry(std::string_view code);

    [[nodiscard]] static const StaticTable<LocalLanguageConfigSData>* GetTable();
    // The chosen row, or nullptr when the table has neither the country nor "US".
    [[nodiscard]] static const LocalLanguageConfigSData* Config();

    [[nodiscard]] static std::string GetCurrencySymbol();
    [[nodiscard]] static float GetLocaleExchangeRat();
    [[nodiscard]] static std::string GetCountry();
    [[nodiscard]] static std::string GetLanguage();
    [[nodiscard]] static std::int32_t GetDailyCashID();
    [[nodiscard]] static std::string GetCashIconName();
    [[nodiscard]] static std::string GetDialogMainCash();
    [[nodiscard]] static std::string GetDialogSmallCash();
    [[nodiscard]] static std::int32_t GetObstacle();
    [[nodiscard]] static std::int32_t GetBackGround();
    [[nodiscard]] static std::int32_t GetBigBackGround();
    [[nodiscard]] static std::int32_t GetLogo();
    [[nodiscard]] static std::int32_t GetPayLogo();
    [[nodiscard]] static std::string GetCountryAndLanguage();
    [[nodiscard]] static std::string GetWithdrawalChannel();

    // Cash in the local currency: symbol + number + suffix ("K" from 10 000, "M" from 1 000 000),
    // two decimals when the plain text has more.
    [[nodiscard]] static std::string CurrencyConversion(float money);
    // The same without the currency symbol.
    [[nodiscard]] static std::string CurrencyConversionNoUint(float money);
};

}  // namespace wumble
