#include "game/data/data_module.hpp"

#include <memory>
#include <string>

#include "engine/prefs/pref_store.hpp"
#include "game/data/static_data_getter.hpp"
#include "game/data/static_data_manager.hpp"
#include "game/save/pref_keys.hpp"
#include "game/services/game_context.hpp"
#include "platform/android/android_side.hpp"

namespace wumble {

namespace {

// The country choice of the cash display reads the player's stored choice, the consent flag and
// the device's country.
class PrefsCountryEnvironment final : public CountryEnvironment {
  public:
    std::string CountrySide() override { return engine::Prefs().GetString("CountrySide", ""); }
    void CountrySide(std::string_view code) override {
        engine::Prefs().SetString("CountrySide", std::string(code));
    }
    std::string PlayerCountry() override {
        return engine::Prefs().GetString(prefkeys::PlayerCountrySide, "");
    }
    void PlayerCountry(std::string_view code) override {
        engine::Prefs().SetString(prefkeys::PlayerCountrySide, code);
    }
    bool PrivacyAccepted() override { return engine::Prefs().GetInt("GDPR_ACCEPTED", 0) != 0; }
    std::string DeviceCountryCode() override { return platform::Android().getCountryCode(); }
};

}  // namespace

void InstallData(GameContext& context) {
    StaticDataGetter::SetEnvironment(std::make_unique<PrefsCountryEnvironment>());
    // Every table ships with the game: one that cannot be read is a broken install, and the
    // game stops with the first failure (the log has each).
    auto& tables = WumbleStaticDataManager::Instance();
    if (!tables.LoadFailures().empty()) {
        context.Refuse(tables.LoadFailures().front().Message());
    }
}

}  // namespace wumble
