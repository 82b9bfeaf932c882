/*
 * Chooses the country table row that applies to this run and answers every configuration getter
 * from it. All calls share one GetterState holding the environment, the table and the chosen row.
 * The first read goes through Ensure, which gets the table, asks InitCode for a country code and
 * lets GetConfig pick the row; later reads reuse it. SetEnvironment and UseTable drop the row so
 * that the next read chooses again, while ChangeCountry replaces it directly. Cash texts multiply
 * by the row's exchange rate before they are shortened.
 */
#include "game/data/static_data_getter.hpp"

#include "engine/format/format.hpp"
#include "engine/log/log.hpp"
#include "game/data/static_data_manager.hpp"

namespace wumble {

namespace {

struct GetterState {
    // Starts with the in-memory environment so that reads work before SetEnvironment is called.
    std::unique_ptr<CountryEnvironment> environment = std::make_unique<MemoryCountryEnvironment>();
    // Not owned: a table given to UseTable must outlive its use here.
    const StaticTable<LocalLanguageConfigSData>* table = nullptr;
    // Table() sets this too after asking the registry, so a null answer is remembered and not
    // asked for again.
    bool tableChosen = false;  // UseTable was called
    // Points into the table, so it must be cleared whenever the table changes.
    const LocalLanguageConfigSData* configByCountry = nullptr;
    // Stays true even when no row was found, so a failed choice is not repeated on each read.
    bool initialised = false;
};

// The local static is built on the first call, whatever order other statics are initialised in.
GetterState& State() {
    static GetterState state;
    return state;
}

const StaticTable<LocalLanguageConfigSData>* Table() {
    auto& s = State();
    if (!s.tableChosen) {
        s.table = WumbleStaticDataManager::Instance().getDict<LocalLanguageConfigSData>();
        s.tableChosen = true;
    }
    return s.table;
}

// First use: choose the country.
const LocalLanguageConfigSData* Ensure() {
    auto& s = State();
    if (!s.initialised) {
        // Set before the work, so a getter called from inside an environment method sees no row
        // instead of recursing.
        s.initialised = true;
        (void)Table();
        const std::string code = StaticDataGetter::InitCode();
        StaticDataGetter::GetConfig(code);
        engine::log::Info("Country Code=" + code);
    }
    return s.configByCountry;
}

// Without a row the result is the value-initialised type: empty text, 0 or 0.0f. The exchange rate
// is then 0 too, so Convert turns finite amounts into 0.
template <class F>
auto Read(F field) -> decltype(field(std::declval<const LocalLanguageConfigSData&>())) {
    const LocalLanguageConfigSData* row = Ensure();
    if (row == nullptr) {
        return {};
    }
    return field(*row);
}

// The limits apply after the exchange rate: 100 at rate 150 is 15000 and shows as 15K. At rate 1,
// 1500000 shows as 1.5M.
std::string Convert(float money, bool withSymbol) {
    float v = money * StaticDataGetter::GetLocaleExchangeRat();
    std::string suffix;
    if (v >= 10000.0f && v < 1000000.0f) {
        v = v / 1000.0f;
        suffix = "K";
    } else if (v >= 1000000.0f) {
        v = v / 1000000.0f;
        suffix = "M";
    }
    std::string number = engine::format::PlainFloat(v);
    const auto point = number.find('.');
    // Counts the digits after the point. Whole numbers and one or two decimals keep their plain
    // text, while 12346 becomes 12.346 and is shown as 12.35K.
    if (point != std::string::npos && number.size() - point - 1 > 2) {
        number = engine::format::Custom(v, "#0.00");
    }
    return (withSymbol ? StaticDataGetter::GetCurrencySymbol() : std::string()) + number + suffix;
}

}  // namespace

// Takes ownership. The environment must not be null, because InitCode dereferences it unchecked.
// The table choice is kept.
void StaticDataGetter::SetEnvironment(std::unique_ptr<CountryEnvironment> environment) {
    auto& s = State();
    s.environment = std::move(environment);
    s.configByCountry = nullptr;
    s.initialised = false;
}

void StaticDataGetter::UseTable(const StaticTable<LocalLanguageConfigSData>* table) {
    auto& s = State();
    s.table = table;
    // With nullptr the flag drops to false, which makes the next Table() call ask the registry
    // again.
    s.tableChosen = table != nullptr;
    s.configByCountry = nullptr;
    s.initialised = false;
}

std::string StaticDataGetter::InitCode() {
    auto& env = *State().environment;
    std::string code = env.PlayerCountry();
    if (code.empty()) {
        // Without the player's choice a stored code is replaced by the device's code; without
        // one, a player who accepted the privacy consent starts in "US".
        const bool consentStart = env.CountrySide().empty() && env.PrivacyAccepted();
        code = consentStart ? std::string("US") : env.DeviceCountryCode();
    }
    // Written on every call, after the test above has read the old value. A player started in "US"
    // by consent therefore has a stored code next time and gets the device's code.
    env.CountrySide(code);
    return code;
}

// Takes the first matching row and remembers the first "US" row in the same pass as the fallback.
// A row already chosen is kept, so switching country has to go through ChangeCountry.
void StaticDataGetter::GetConfig(std::string_view country) {
    auto& s = State();
    const auto* table = Table();
    if (s.configByCountry != nullptr || table == nullptr) {
        return;
    }
    const LocalLanguageConfigSData* us = nullptr;
    for (const auto* row : table->Rows()) {
        if (row->Country == country) {
            s.configByCountry = row;
            return;
        }
        if (us == nullptr && row->Country == "US") {
            us = row;
        }
    }
    s.configByCountry = us;
    if (us == nullptr) {
        engine::log::Error("Country table has no row for " + std::string(country) + " or US");
    }
}

void StaticDataGetter::ChangeCountry(std::string_view code) {
    (void)Ensure();
    const auto* table = Table();
    if (table == nullptr) {
        return;
    }
    const LocalLanguageConfigSData* chosen = nullptr;
    // No early exit, so the last of several rows with this code wins, unlike in GetConfig.
    for (const auto* row : table->Rows()) {
        if (row->Country == code) {
            chosen = row;
        }
    }
    if (chosen == nullptr) {
        return;
    }
    // The row takes effect at once; the stored player code makes InitCode return the same country
    // in later runs. Unknown codes have returned above, before anything is written.
    State().configByCountry = chosen;
    State().environment->CountrySide(code);
    State().environment->PlayerCountry(code);
}

const StaticTable<LocalLanguageConfigSData>* StaticDataGetter::GetTable() {
    return Table();
}

const LocalLanguageConfigSData* StaticDataGetter::Config() {
    return Ensure();
}

std::string StaticDataGetter::GetCurrencySymbol() {
    return Read([](const auto& r) { return r.CurrencySymbol; });
}
float StaticDataGetter::GetLocaleExchangeRat() {
    return Read([](const auto& r) { return r.ExchangeRate; });
}
std::string StaticDataGetter::GetCountry() {
    return Read([](const auto& r) { return r.Country; });
}
std::string StaticDataGetter::GetLanguage() {
    return Read([](const auto& r) { return r.LocalLanguage; });
}
std::int32_t StaticDataGetter::GetDailyCashID() {
    return Read([](const auto& r) { return r.DailyCash; });
}
std::string StaticDataGetter::GetCashIconName() {
    return Read([](const auto& r) { return r.CashIconName; });
}
std::string StaticDataGetter::GetDialogMainCash() {
    return Read([](const auto& r) { return r.DialogMainCash; });
}
// Reads the DialogCash column; DialogMainCash has its own getter.
std::string StaticDataGetter::GetDialogSmallCash() {
    return Read([](const auto& r) { return r.DialogCash; });
}
std::int32_t StaticDataGetter::GetObstacle() {
    return Read([](const auto& r) { return r.Obstacle; });
}
std::int32_t StaticDataGetter::GetBackGround() {
    return Read([](const auto& r) { return r.BackGround; });
}
std::int32_t StaticDataGetter::GetBigBackGround() {
    return Read([](const auto& r) { return r.BigBackGround; });
}
std::int32_t StaticDataGetter::GetLogo() {
    return Read([](const auto& r) { return r.Logo; });
}
std::int32_t StaticDataGetter::GetPayLogo() {
    return Read([](const auto& r) { return r.PayLogo; });
}
std::string StaticDataGetter::GetCountryAndLanguage() {
    return Read([](const auto& r) { return r.CountryAndLanguage; });
}
std::string StaticDataGetter::GetWithdrawalChannel() {
    return Read([](const auto& r) { return r.WithdrawalChannel; });
}

std::string StaticDataGetter::CurrencyConversion(float money) {
    return Convert(money, true);
}

std::string StaticDataGetter::CurrencyConversionNoUint(float money) {
    return Convert(money, false);
}

}  // namespace wumble
