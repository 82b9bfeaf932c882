// The region choice: its mapping, its stored choice, the platform queries and their failures,
// and the host it gives.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/net/constant.hpp"
#include "game/net/net_context.hpp"
#include "game/net/net_request.hpp"
#include "game/net/server_locator.hpp"
#include "platform/android/fake_android_side.hpp"
#include "tests/support/fake_android.hpp"
#include "tests/support/memory_prefs.hpp"

namespace wumble {
namespace {

using platform::AndroidAnswer;
using platform::PackageTimes;

// Every test starts with empty preferences and a new fake device, both built in SetUp. NetContext
// is reached through Instance() and outlives a test, so TearDown puts default settings back;
// otherwise hosts configured in one test would still be in force in the next.
class ServerLocatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        prefs_.emplace();
        fakeAndroid_.emplace();
        // Borrowed from the fake, which owns it: usable from here until TearDown resets
        // fakeAndroid_.
        android = &fakeAndroid_->side();
    }
    void TearDown() override {
        NetContext::Instance().Configure(NetSettings{});
        fakeAndroid_.reset();
        prefs_.reset();
    }

    // How many times the platform was asked about the device.
    std::size_t PlatformQueries() const {
        // count_if returns a signed difference; the cast lets callers compare with 0u without
        // mixing signs.
        return static_cast<std::size_t>(
            std::count_if(android->calls.begin(), android->calls.end(), [](const auto& call) {
                // Only these three names count, so other recorded calls don't disturb a check for
                // zero queries.
                return call.name == "getNetworkOperator" || call.name == "getLocaleCountry" ||
                       call.name == "getPackageTimes";
            }));
    }

    platform::FakeAndroidSide* android = nullptr;

  private:
    std::optional<test::MemoryPrefs> prefs_;
    std::optional<test::FakeAndroid> fakeAndroid_;
};

// Exercises the two-argument overload, which takes both codes directly and needs no fixture. A
// non-empty MCC settles the matter alone: "310" with "JP" gives 1 although JP is a listed country.
// The country counts only when the MCC is empty, and its case is ignored, so "Jp" gives 2.
TEST(ServerRegionMappingTest, MccDecidesElseTheCountryInUpperCase) {
    struct Case {
        const char* mcc;
        const char* country;
        std::int32_t region;
    };
    // The last row holds an MCC of two digits: "45" is not empty, so it still decides, matches
    // nothing and gives 1, and JP is never considered.
    const Case cases[] = {
        {"460", "", 2}, {"440", "US", 2}, {"310", "JP", 1}, {"", "au", 2},  {"", "AU", 2},
        {"", "Jp", 2},  {"", "US", 1},    {"", "", 1},      {"505", "", 2}, {"234", "CN", 1},
        {"", "HK", 2},  {"", "NZ", 1},    {"45", "JP", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ServerLocator::getServerRegion(c.mcc, c.country), c.region)
            << c.mcc << "/" << c.country;
    }
    // Every listed code maps to Asia-Pacific.
    for (const auto& mcc : ServerLocator::MCC_AP) {
        EXPECT_EQ(ServerLocator::getServerRegion(mcc, ""), 2) << mcc;
    }
    for (const auto& country : ServerLocator::COUNTRY_CODE_AP) {
        EXPECT_EQ(ServerLocator::getServerRegion("", country), 2) << country;
    }
    // The loops above can't notice an entry that was dropped from a list, so the sizes are pinned
    // too. Adding or removing a code means changing these numbers.
    EXPECT_EQ(ServerLocator::MCC_AP.size(), 20u);
    EXPECT_EQ(ServerLocator::COUNTRY_CODE_AP.size(), 18u);
}

// Each row makes two calls: the first chooses or reads the region, the second runs on a changed
// device and must repeat the answer from the store.
TEST_F(ServerLocatorTest, ChoosesOnceAndKeepsTheChoice) {
    const PackageTimes fresh{1000, 1000};
    const PackageTimes updated{1000, 2000};
    struct Case {
        const char* name;
        std::optional<std::int32_t> stored;
        AndroidAnswer<PackageTimes> times;
        AndroidAnswer<std::string> networkOperator;
        AndroidAnswer<std::string> locale;
        std::int32_t region;
        // Kept apart from region because the two can differ: a stored 5 is answered as 1 but stays
        // 5 in the store.
        std::int32_t storedAfter;
        const char* logLine;
    };
    // The first three digits of the operator code form the MCC. "44010" gives 440, which maps to
    // 2, yet the fresh install row expects 1: equal install and update times skip the device's
    // codes. "310260" gives 310, hence 1 despite locale JP. "46" is too short to hold an MCC, so
    // the locale au decides and gives 2.
    const Case cases[] = {
        {"fresh install in Japan", std::nullopt, AndroidAnswer<PackageTimes>::Ok(fresh),
         AndroidAnswer<std::string>::Ok("44010"), AndroidAnswer<std::string>::Ok("JP"), 1, 1,
         "ServerLocator Choose region: 1"},
        {"updated install, MCC 460", std::nullopt, AndroidAnswer<PackageTimes>::Ok(updated),
         AndroidAnswer<std::string>::Ok("46001"), AndroidAnswer<std::string>::Ok("US"), 2, 2,
         "ServerLocator Choose region: 2"},
        {"updated install, MCC 310, locale JP", std::nullopt,
         AndroidAnswer<PackageTimes>::Ok(updated), AndroidAnswer<std::string>::Ok("310260"),
         AndroidAnswer<std::string>::Ok("JP"), 1, 1, "ServerLocator Choose region: 1"},
        {"no SIM, locale au", std::nullopt, AndroidAnswer<PackageTimes>::Ok(updated),
         AndroidAnswer<std::string>::Ok(""), AndroidAnswer<std::string>::Ok("au"), 2, 2,
         "ServerLocator Choose region: 2"},
        {"operator code too short, locale au", std::nullopt,
         AndroidAnswer<PackageTimes>::Ok(updated), AndroidAnswer<std::string>::Ok("46"),
         AndroidAnswer<std::string>::Ok("au"), 2, 2, "ServerLocator Choose region: 2"},
        {"no SIM, no locale country", std::nullopt, AndroidAnswer<PackageTimes>::Ok(updated),
         AndroidAnswer<std::string>::Ok(""), AndroidAnswer<std::string>::Ok(""), 1, 1,
         "ServerLocator Choose region: 1"},
        {"install times unreadable count as updated", std::nullopt,
         AndroidAnswer<PackageTimes>::Fail("no package"), AndroidAnswer<std::string>::Ok("46001"),
         AndroidAnswer<std::string>::Ok(""), 2, 2, "ServerLocator Choose region: 2"},
        {"telephony fails, locale decides", std::nullopt, AndroidAnswer<PackageTimes>::Ok(updated),
         AndroidAnswer<std::string>::Fail("denied"), AndroidAnswer<std::string>::Ok("SG"), 2, 2,
         "get MCC: exception denied"},
        {"both queries fail", std::nullopt, AndroidAnswer<PackageTimes>::Ok(updated),
         AndroidAnswer<std::string>::Fail("denied"), AndroidAnswer<std::string>::Fail("gone"), 1, 1,
         "get CountryCode: exception gone"},
        {"stored 2", 2, AndroidAnswer<PackageTimes>::Ok(updated),
         AndroidAnswer<std::string>::Ok("310260"), AndroidAnswer<std::string>::Ok("US"), 2, 2,
         "ServerLocator Persistent Region 2"},
        {"stored 5", 5, AndroidAnswer<PackageTimes>::Ok(updated),
         AndroidAnswer<std::string>::Ok("46001"), AndroidAnswer<std::string>::Ok("CN"), 1, 5,
         "ServerLocator Persistent Region 5"},
        {"stored 1", 1, AndroidAnswer<PackageTimes>::Ok(updated),
         AndroidAnswer<std::string>::Ok("46001"), AndroidAnswer<std::string>::Ok("CN"), 1, 1,
         "ServerLocator Persistent Region 1"},
        {"stored 0 chooses again", 0, AndroidAnswer<PackageTimes>::Ok(updated),
         AndroidAnswer<std::string>::Ok("46001"), AndroidAnswer<std::string>::Ok("CN"), 2, 2,
         "ServerLocator Choose region: 2"},
    };
    for (const Case& c : cases) {
        // All rows share one store, so without this the region saved by the previous row would
        // answer for the next one.
        engine::Prefs().DeleteAll();
        // With nullopt the key stays absent, which is a different case from a stored 0, though
        // both lead to a new choice.
        if (c.stored) {
            engine::Prefs().SetInt("server_region", *c.stored);
        }
        // The fake keeps adding to its call list; clearing it makes PlatformQueries() count this
        // row alone.
        android->calls.clear();
        android->packageTimes = c.times;
        android->networkOperator = c.networkOperator;
        android->localeCountry = c.locale;
        engine::log::Capture capture;
        EXPECT_EQ(ServerLocator::getServerRegion(), c.region) << c.name;
        // No row expects -1, so a key that was never written fails here.
        EXPECT_EQ(engine::Prefs().GetInt("server_region", -1), c.storedAfter) << c.name;
        bool found = false;
        // A row can log several lines, such as a failed query followed by the choice, so the
        // expected text may be any one of them, but it must match in full.
        for (const auto& entry : capture.Entries()) {
            found = found || entry.message == c.logLine;
        }
        EXPECT_TRUE(found) << c.name << ": no line \"" << c.logLine << "\"";
        // A stored value of 1 or more must answer without touching the platform. A stored 0 is
        // left out because it triggers a new choice.
        if (c.stored && *c.stored >= 1) {
            EXPECT_EQ(PlatformQueries(), 0u) << c.name;
        }

        // Asked again with a different device: the first answer holds.
        android->networkOperator =
            AndroidAnswer<std::string>::Ok(c.region == 2 ? "31026" : "46001");
        android->packageTimes = AndroidAnswer<PackageTimes>::Ok(updated);
        EXPECT_EQ(ServerLocator::getServerRegion(), c.region) << c.name << " (second call)";
    }
}

// Constant::server() looks up the region on each call, while NetConstant::URL() keeps its first
// result until Configure runs again.
TEST_F(ServerLocatorTest, TheBaseUrlUsesTheRegionsHostAndIsFixedAtFirstUse) {
    NetSettings settings;
    settings.server_host_us = "us.wumble.example";
    settings.server_host_ap = "ap.wumble.example:9443";
    NetContext::Instance().Configure(settings);
    // Storing the region beforehand selects the host without depending on the fake device's
    // answers.
    engine::Prefs().SetInt("server_region", 2);
    EXPECT_EQ(Constant::server(), "ap.wumble.example:9443");
    EXPECT_EQ(NetConstant::URL(), "https://ap.wumble.example:9443/");
    // A region stored later takes effect at the next start only.
    engine::Prefs().SetInt("server_region", 1);
    EXPECT_EQ(Constant::server(), "us.wumble.example");
    EXPECT_EQ(NetConstant::URL(), "https://ap.wumble.example:9443/");
    // The settings are the same as before; the call matters because it drops the fixed URL, as a
    // new start would.
    NetContext::Instance().Configure(settings);
    EXPECT_EQ(NetConstant::URL(), "https://us.wumble.example/");
}

TEST_F(ServerLocatorTest, LoopbackHttpTakesEffectOnlyForALoopbackHostAndOnlyWhenAllowed) {
    struct Case {
        const char* host;
        bool allowed;
        const char* url;
    };
    const Case cases[] = {
        {"127.0.0.1:8443", true, "http://127.0.0.1:8443/"},
        {"127.0.0.1:8443", false, "https://127.0.0.1:8443/"},
        {"localhost", true, "http://localhost/"},
        {"[::1]:9000", true, "http://[::1]:9000/"},
        {"127.1.2.3", true, "http://127.1.2.3/"},
        {"10.0.0.1:8443", true, "https://10.0.0.1:8443/"},
        {"wumble.example", true, "https://wumble.example/"},
        {"localhost.example", true, "https://localhost.example/"},
    };
    // Region 1 selects server_host_us, the only host the rows fill in.
    engine::Prefs().SetInt("server_region", 1);
    for (const Case& c : cases) {
        // One operand has to be a std::string, since two character pointers can't be added.
        SCOPED_TRACE(c.host + std::string(c.allowed ? " allowed" : " not allowed"));
        NetSettings settings;
        settings.server_host_us = c.host;
        settings.allow_loopback_http = c.allowed;
        // Needed in each row: without it, URL() would go on returning the first row's address.
        NetContext::Instance().Configure(settings);
        EXPECT_EQ(NetConstant::URL(), c.url);
    }
}

}  // namespace
}  // namespace wumble
