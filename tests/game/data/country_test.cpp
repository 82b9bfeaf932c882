/*
 * Tests how StaticDataGetter picks a country row, remembers the choice and formats money with that
 * row's symbol and rate. The getter works through static functions, so its state outlives a single
 * test; the fixture installs an in-memory environment and a small table before each test and takes
 * them out afterwards. The choice is made lazily at the first query after Use, which is why tests
 * prepare the stored values and the log capture first and query second. Results are then read both
 * from the getter and from what it wrote back to the environment.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/log/log.hpp"
#include "game/data/static_data_getter.hpp"

namespace wumble {
namespace {

// DailyCash is derived from the id so that a test can tell which row was picked: 102 can only come
// from row 2, although rows 2 and 4 share country and rate.
LocalLanguageConfigSData Row(std::int32_t id, std::string country, std::string symbol, float rate) {
    LocalLanguageConfigSData row;
    row.id = id;
    row.Country = std::move(country);
    row.CurrencySymbol = std::move(symbol);
    row.ExchangeRate = rate;
    row.DailyCash = 100 + id;
    return row;
}

// Owns the table, while the getter owns the environment and the fixture keeps just a plain pointer
// to it. That pointer is good until the next Use, which hands the getter a new environment.
class CountryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        table.Insert(1, Row(1, "US", "$", 1.0f));
        table.Insert(2, Row(2, "JP", "¥", 150.0f));
        table.Insert(3, Row(3, "DE", "€", 0.92f));
        table.Insert(4, Row(4, "JP", "JP¥", 150.0f));  // a second JP row
        Use("", false, "US");
    }
    void TearDown() override {
        // The getter was given the address of a member of this fixture, so the table has to be
        // withdrawn before the fixture object goes away. The default environment likewise keeps
        // this test's stored values out of later tests.
        StaticDataGetter::SetEnvironment(std::make_unique<MemoryCountryEnvironment>());
        StaticDataGetter::UseTable(nullptr);
    }
    // Installs a fresh environment; the next use chooses the country again.
    MemoryCountryEnvironment& Use(std::string stored, bool accepted, std::string device,
                                  std::string player = "") {
        auto env = std::make_unique<MemoryCountryEnvironment>();
        env->countrySide = std::move(stored);
        env->playerCountry = std::move(player);
        env->privacyAccepted = accepted;
        env->deviceCountryCode = std::move(device);
        // The raw pointer has to be taken before the move below, after which env is empty.
        environment = env.get();
        StaticDataGetter::SetEnvironment(std::move(env));
        StaticDataGetter::UseTable(&table);
        return *environment;
    }

    StaticTable<LocalLanguageConfigSData> table;
    MemoryCountryEnvironment* environment = nullptr;
};

// Shows the order of precedence: the player's earlier choice comes first, then the device's
// country, except that a start with consent given and nothing stored begins with US. A country
// without a row uses the US row, but the code stored and logged is still the original one, as "ZZ"
// shows.
TEST_F(CountryTest, CountryChosenOnFirstUse) {
    struct Case {
        const char* what;
        std::string stored;
        bool accepted;
        std::string device;
        std::string player;   // chosen in the chooser in an earlier run
        std::string country;  // chosen row
        std::string storedAfter;
    };
    const Case cases[] = {
        {"stored code: the device decides", "DE", true, "JP", "", "JP", "JP"},
        {"nothing stored, consent given: US", "", true, "DE", "", "US", "US"},
        {"nothing stored, no consent: the device decides", "", false, "DE", "", "DE", "DE"},
        {"unknown country falls back to US", "", false, "ZZ", "", "US", "ZZ"},
        {"the player's choice outweighs the device", "DE", true, "JP", "DE", "DE", "DE"},
        {"the player's choice outweighs the consent start", "", true, "US", "JP", "JP", "JP"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& env = Use(c.stored, c.accepted, c.device, c.player);
        // The capture must be in place before GetCountry, because that call makes the choice and
        // writes the log line. For the same reason countrySide is compared only after it.
        engine::log::Capture capture;
        EXPECT_EQ(StaticDataGetter::GetCountry(), c.country);
        EXPECT_EQ(env.countrySide, c.storedAfter);
        EXPECT_TRUE(capture.Contains(engine::log::Level::Info, "Country Code=" + c.storedAfter));
    }
    // Two rows match JP. The first use settles on row 2, whereas ChangeCountry in the next test
    // ends on row 4.
    Use("", false, "JP");
    EXPECT_EQ(StaticDataGetter::GetCurrencySymbol(), "¥");  // the first JP row
    EXPECT_EQ(StaticDataGetter::GetDailyCashID(), 102);
}

TEST_F(CountryTest, ChangeCountryTakesTheLastMatchingRow) {
    // This query completes the first choice, so the following call is a real change from US to JP.
    EXPECT_EQ(StaticDataGetter::GetCountry(), "US");
    StaticDataGetter::ChangeCountry("JP");
    // The symbol tells the two JP rows apart; GetCountry would return "JP" for either.
    EXPECT_EQ(StaticDataGetter::GetCurrencySymbol(), "JP¥");
    // Both values are written: countrySide is the current code, and playerCountry is what lets the
    // choice win over the device at the next start.
    EXPECT_EQ(environment->countrySide, "JP");
    EXPECT_EQ(environment->playerCountry, "JP");
    StaticDataGetter::ChangeCountry("XX");  // unknown: nothing changes
    EXPECT_EQ(StaticDataGetter::GetCurrencySymbol(), "JP¥");
    EXPECT_EQ(environment->countrySide, "JP");
    EXPECT_EQ(environment->playerCountry, "JP");
}

TEST_F(CountryTest, AChosenCountryStaysChosenInTheNextRuns) {
    Use("", false, "DE");
    EXPECT_EQ(StaticDataGetter::GetCountry(), "DE");
    StaticDataGetter::ChangeCountry("JP");
    // Two restarts are needed: the first shows that the choice is read back, the second that a
    // start does not itself spoil the stored values. The device still reports DE, which would win
    // if playerCountry were lost.
    for (int run = 0; run < 2; ++run) {
        // The run before the loop counts as the first, so the trace labels start at "run 2".
        SCOPED_TRACE("run " + std::to_string(run + 2));
        // A restart on the same device: the stored values are read again.
        const std::string stored = environment->countrySide;
        const std::string player = environment->playerCountry;
        Use(stored, true, "DE", player);
        EXPECT_EQ(StaticDataGetter::GetCountry(), "JP");
        EXPECT_EQ(environment->countrySide, "JP");
    }
}

TEST_F(CountryTest, NoRowForTheCountryNorUsGivesEmptyValues) {
    StaticTable<LocalLanguageConfigSData> onlyDe;
    onlyDe.Insert(3, Row(3, "DE", "€", 0.92f));
    Use("", false, "FR");
    // Has to follow Use, which installs the fixture's full table, where the US row would be found
    // as the fallback.
    StaticDataGetter::UseTable(&onlyDe);
    engine::log::Capture capture;
    EXPECT_EQ(StaticDataGetter::Config(), nullptr);
    EXPECT_EQ(StaticDataGetter::GetCurrencySymbol(), "");
    // Without a row there is neither a rate nor a symbol, so the result is a bare "0" and not the
    // unconverted 5.
    EXPECT_EQ(StaticDataGetter::CurrencyConversion(5.0f), "0");
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "no row for FR or US"));
}

// The amount is multiplied by the country's rate first, and the suffix is chosen from the product:
// 100 at a rate of 150 is 15000 and shows as "15K", while 9999 in US stays plain. The form without
// symbol is the same text minus its prefix.
TEST_F(CountryTest, CashDisplayPerCountry) {
    struct Case {
        const char* country;
        float money;
        const char* withSymbol;
        const char* withoutSymbol;
    };
    // The value 0.125 is exact in binary and so a true tie at two decimals, which makes it a
    // proper check of the rounding direction; rounding half to even would give 0.12.
    const Case cases[] = {
        {"US", 9999.0f, "$9999", "9999"},       // below 10 000: no suffix
        {"US", 10000.0f, "$10K", "10K"},        // the K range starts at 10 000
        {"US", 1234567.0f, "$1.23M", "1.23M"},  // more than two decimals become two
        {"US", 1.5f, "$1.5", "1.5"},            // two decimals or fewer stay as they are
        {"US", 0.25f, "$0.25", "0.25"},
        {"US", 0.125f, "$0.13", "0.13"},  // half away from zero
        {"US", 12345.0f, "$12.35K", "12.35K"},
        {"US", 0.0f, "$0", "0"},
        {"US", 299.0f, "$299", "299"},
        {"JP", 1.0f, "¥150", "150"},
        {"JP", 100.0f, "¥15K", "15K"},
        {"JP", 299.0f, "¥44.85K", "44.85K"},
        {"DE", 1.0f, "€0.92", "0.92"},
        {"DE", 3.33f, "€3.06", "3.06"},  // 3.0636 in single precision
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.country) + " " + std::to_string(c.money));
        // The country is chosen once per environment, so each row needs a new one with its own
        // device code.
        Use("", false, c.country);
        EXPECT_EQ(StaticDataGetter::CurrencyConversion(c.money), c.withSymbol);
        EXPECT_EQ(StaticDataGetter::CurrencyConversionNoUint(c.money), c.withoutSymbol);
    }
}

}  // namespace
}  // namespace wumble
