// The request envelope, response envelope, cookies, app version, settings and the promise, each
// without a server.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/json/json.hpp"
#include "engine/log/log.hpp"
#include "game/net/account_sync.hpp"
#include "game/net/app_utility.hpp"
#include "game/net/net_context.hpp"
#include "game/net/net_request.hpp"
#include "game/net/net_settings.hpp"
#include "game/net/promise.hpp"
#include "tests/support/temp_dir.hpp"

namespace wumble {
namespace {

// ---- time zone ------------------------------------------------------------------------------

struct TimeZoneCase {
    // Seconds east of UTC, so zones west of it are negative: -18000 is five hours behind.
    std::int32_t offset;
    const char* text;
};

class TimeZoneTextTest : public ::testing::TestWithParam<TimeZoneCase> {};

TEST_P(TimeZoneTextTest, FormatsSignedHoursAndMinutes) {
    EXPECT_EQ(FormatTimeZone(GetParam().offset), GetParam().text);
}

// 19800 is 5 * 3600 + 30 * 60, hence +05:30. For -1521 (25 minutes 21 seconds) the hour part is
// zero, so the sign has to come from the whole offset and not from the hours, or the minus would
// be lost.
INSTANTIATE_TEST_SUITE_P(
    Offsets, TimeZoneTextTest,
    ::testing::Values(TimeZoneCase{28800, "GMT+08:00"}, TimeZoneCase{-18000, "GMT-05:00"},
                      TimeZoneCase{0, "GMT+00:00"}, TimeZoneCase{19800, "GMT+05:30"},
                      TimeZoneCase{-12600, "GMT-03:30"}, TimeZoneCase{50400, "GMT+14:00"},
                      TimeZoneCase{-39600, "GMT-11:00"},
                      // Seconds of an old local mean time are dropped.
                      TimeZoneCase{-1521, "GMT-00:25"}, TimeZoneCase{20745, "GMT+05:45"}));

// A zone with daylight saving: `summer` seconds are added from April to September (northern) or
// from October to March (southern).
class SeasonalSource final : public engine::Clock::Source {
  public:
    SeasonalSource(std::int64_t nowMs, std::int32_t standard, std::int32_t summer, bool southern)
        : nowMs_(nowMs), standard_(standard), summer_(summer), southern_(southern) {}
    std::int64_t UtcMilliseconds() const override { return nowMs_; }
    // The month is taken from the UTC time, not the local one. The cases below use the middle of a
    // month, where that makes no difference.
    std::int32_t UtcOffsetSeconds(std::int64_t utcMs) const override {
        const int month = engine::CivilFromSeconds(utcMs / 1000).month;
        const bool northernSummer = month >= 4 && month <= 9;
        // The comparison works as an exclusive or. In January northernSummer is false, so a
        // southern zone (true) differs and gets its summer seconds; in July both are true and it
        // gets only the standard offset.
        return standard_ + ((northernSummer != southern_) ? summer_ : 0);
    }

  private:
    std::int64_t nowMs_;
    std::int32_t standard_;
    std::int32_t summer_;
    bool southern_;
};

TEST(StandardOffsetTest, DaylightSavingIsNotApplied) {
    // 2026-07-15 and 2026-01-15, noon UTC.
    const std::int64_t july = (engine::DaysFromCivil(2026, 7, 15) * 86400 + 43200) * 1000;
    // Days since the epoch times 86400 gives midnight in seconds, 43200 more gives noon, and the
    // factor 1000 turns that into the milliseconds the clock source reports.
    const std::int64_t january = (engine::DaysFromCivil(2026, 1, 15) * 86400 + 43200) * 1000;
    struct Case {
        const char* zone;
        std::int64_t now;
        std::int32_t standard;
        std::int32_t summer;
        bool southern;
        const char* text;
    };
    // Where summer time is in force, the source reports standard plus summer, yet the expected
    // text holds the standard part alone. Sydney in January reports 36000 + 3600 = 39600, which
    // would read +11:00, and must still give +10:00. Shanghai adds nothing in any month and covers
    // a zone without a seasonal change.
    const Case cases[] = {
        {"London in summer", july, 0, 3600, false, "GMT+00:00"},
        {"London in winter", january, 0, 3600, false, "GMT+00:00"},
        {"New York in summer", july, -18000, 3600, false, "GMT-05:00"},
        {"Sydney in its summer", january, 36000, 3600, true, "GMT+10:00"},
        {"Newfoundland in summer", july, -12600, 3600, false, "GMT-03:30"},
        {"Shanghai", july, 28800, 0, false, "GMT+08:00"},
    };
    for (const Case& c : cases) {
        // The clock takes ownership of its source, so each case builds a fresh pair and no time or
        // offset carries over.
        engine::Clock clock(
            std::make_unique<SeasonalSource>(c.now, c.standard, c.summer, c.southern));
        EXPECT_EQ(FormatTimeZone(StandardUtcOffsetSeconds(clock)), c.text) << c.zone;
    }
}

TEST(StandardOffsetTest, TheLocalZonesRulesGiveItsStandardOffsetInEverySeason) {
    const char* previous = std::getenv("TZ");
    // Copied before the loop because setenv may invalidate the text getenv returned. After that,
    // the pointer is only compared with null, to tell an unset TZ from an empty one.
    const std::string saved = previous != nullptr ? previous : "";
    struct Case {
        const char* zone;
        int month;
        const char* text;
    };
    const Case cases[] = {
        {"Australia/Sydney", 1, "GMT+10:00"},  // its summer: the wall clock says +11:00
        {"Australia/Sydney", 7, "GMT+10:00"}, {"America/New_York", 7, "GMT-05:00"},
        {"Europe/London", 7, "GMT+00:00"},    {"Asia/Kolkata", 1, "GMT+05:30"},
    };
    for (const Case& c : cases) {
        ::setenv("TZ", c.zone, 1);
        ::tzset();
        const std::int64_t now = (engine::DaysFromCivil(2027, c.month, 15) * 86400 + 43200) * 1000;
        // TZ must be set and tzset called before this line, so that the C library already follows
        // the zone of this case when the local offset is asked for.
        engine::Clock clock(
            std::make_unique<engine::ManualClockSource>(now, engine::LocalZoneUtcOffset()));
        // EXPECT rather than ASSERT matters here: an ASSERT would return from the test at the
        // first failure and leave the changed TZ in place for the tests that run after it.
        EXPECT_EQ(FormatTimeZone(StandardUtcOffsetSeconds(clock)), c.text)
            << c.zone << " in month " << c.month;
    }
    // The environment belongs to the whole process, so it is put back as it was. A variable that
    // was unset is removed instead of being set to empty text, because an empty TZ is a setting of
    // its own. The last tzset makes the C library notice the change.
    if (previous != nullptr) {
        ::setenv("TZ", saved.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
    ::tzset();
}

TEST(NetRequestTest, BodyStartsWithTheTimeZoneThenTheDerivedFieldsInOrder) {
    SyncUserDataRequest request = MakeSyncUserDataRequest(12.5f, 299.9f);
    request.time_zone = "GMT+08:00";
    // Comparing the whole text pins the order of the keys as well as their values, which a
    // comparison of parsed trees would miss. 12.5 has an exact binary form, so no rounding shows
    // up in the output, and the cap of 299.9 is sent as 299.
    EXPECT_EQ(engine::json::Dump(request),
              R"({"time_zone":"GMT+08:00","money_balance":0,"cash_balance":12.5,)"
              R"("spin_balance":0,"max_cash":299})");
}

TEST(NetRequestTest, MaxCashIsTruncatedAndSaturates) {
    struct Case {
        float cap;
        std::int32_t sent;
    };
    // Truncation goes toward zero, so -1.5 becomes -1 and not -2. NaN and values beyond 32 bits
    // need handling before the cast, since converting them directly to an integer is undefined in
    // C++: 3.0e9 is above 2147483647 and has to stop at that limit.
    const Case cases[] = {{299.0f, 299},
                          {299.99f, 299},
                          {0.5f, 0},
                          {-1.5f, -1},
                          {std::nanf(""), 0},
                          {3.0e9f, std::numeric_limits<std::int32_t>::max()},
                          {-3.0e9f, std::numeric_limits<std::int32_t>::min()}};
    for (const Case& c : cases) {
        EXPECT_EQ(MakeSyncUserDataRequest(1.0f, c.cap).max_cash, c.sent) << c.cap;
    }
}

// ---- response envelope ----------------------------------------------------------------------

struct Payload {
    std::int64_t timestamp = 0;
    std::string name;
};
// Names the members for the JSON code; the test bodies below use the same names as keys.
WUMBLE_RECORD(Payload, timestamp, name)

TEST(NetResponseTest, ParsesEnvelopesAndRefusesBodiesThatCannotSaySuccess) {
    struct Case {
        const char* body;
        bool parsed;
        bool succeed;
        bool withData;
    };
    // A body is accepted only as an object with an integral error_code that fits 32 bits, while
    // data and msg may be absent. The odd numbers are chosen for what a careless conversion would
    // do: 4294967296 is 2^32 and would wrap to 0, and 0.5 would truncate to 0, both turning into a
    // false success.
    const Case cases[] = {
        {R"({"data":{"timestamp":1700000000,"name":"x"},"error_code":0,"msg":"ok"})", true, true,
         true},
        {R"({"error_code":1001,"msg":"missing auth_token"})", true, false, false},
        {R"({"data":null,"error_code":0,"msg":"ok"})", true, true, false},
        // A payload of the wrong kind is no payload.
        {R"({"data":"text","error_code":0,"msg":"ok"})", true, true, false},
        {R"({"data":{},"error_code":0})", true, true, true},
        {"<html>injected fault: not JSON</html>", false, false, false},
        {"[1,2]", false, false, false},
        {R"({"data":{},"msg":"ok"})", false, false, false},
        {R"({"error_code":"0","msg":"ok"})", false, false, false},
        {R"({"error_code":0.5})", false, false, false},
        {R"({"error_code":4294967296})", false, false, false},
        {"", false, false, false},
    };
    for (const Case& c : cases) {
        std::string problem;
        const auto response = ParseNetResponse<Payload>(c.body, &problem);
        // This must be an ASSERT, as the lines below dereference the response when parsing was
        // expected to work.
        ASSERT_EQ(response.has_value(), c.parsed) << c.body;
        if (!response) {
            // A refused body has to come with a reason, so that the caller has something to
            // report.
            EXPECT_FALSE(problem.empty()) << c.body;
            continue;
        }
        EXPECT_EQ(response->IsSucceed(), c.succeed) << c.body;
        // Both conditions count: a null or mistyped payload with error_code 0 is a success without
        // data, and code 1001 fails whatever the payload is.
        EXPECT_EQ(response->IsSucceedAndDataNotNull(), c.succeed && c.withData) << c.body;
    }
}

TEST(NetResponseTest, ReadsTimestampsAsSixtyFourBits) {
    const auto response =
        ParseNetResponse<Payload>(R"({"data":{"timestamp":4102444800},"error_code":0})");
    ASSERT_TRUE(response && response->data);
    // 4102444800 is above the signed 32-bit maximum of 2147483647. Stored in 32 bits it would wrap
    // to -192522496, so a narrowed field shows up here at once.
    EXPECT_EQ(response->data->timestamp, 4102444800);
    const auto model = engine::json::Parse<BaseHttpResultModel>(
        R"({"error_code":0,"result_message":"ok","time_unix":4102444800})");
    ASSERT_TRUE(model);
    EXPECT_EQ(model->time_unix, 4102444800);
}

TEST(NetResponseTest, ToStringIsIndentedJsonOfTheRecord) {
    NetResponse<Payload> response;
    response.data = Payload{7, "n"};
    response.msg = "ok";
    // Values are checked on the parsed tree, so they don't depend on layout. Only the last check
    // looks at the raw text, where a line break and two spaces before the first-level key show the
    // indentation.
    const auto tree = engine::json::ParseJson(response.ToString());
    ASSERT_TRUE(tree);
    EXPECT_EQ((*tree)["data"]["timestamp"], 7);
    EXPECT_EQ((*tree)["error_code"], 0);
    EXPECT_NE(response.ToString().find("\n  \"data\""), std::string::npos);
}

TEST(ServerTimestampTest, OnlyTheTwentyFirstCenturyCounts) {
    struct Case {
        std::int64_t seconds;
        bool valid;
    };
    // Both ends belong to the range: 946684800 is the start of 2000 and 4102444800 the start of
    // 2100, in UTC, and the second on the far side of each is refused. The last value is a time in
    // milliseconds, which falls far outside when read as seconds.
    const Case cases[] = {
        {946684800, true}, {946684799, false}, {4102444800, true}, {4102444801, false},
        {0, false},        {-1, false},        {1700000000, true}, {1700000000000, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsServerTimestampInRange(c.seconds), c.valid) << c.seconds;
    }
}

// ---- cookies and version --------------------------------------------------------------------

TEST(CookieTest, TypedForm) {
    struct Case {
        CookieDic extra;
        bool organic;
        const char* cookie;
    };
    // Extra pairs sit between the token and organic in the order they were given. The last case
    // passes b before a, so a container that sorts its keys would fail it.
    const Case cases[] = {
        {{}, true, "auth_token=T; organic=1"},
        {{}, false, "auth_token=T; organic=0"},
        {{{"bc_v", "3"}}, false, "auth_token=T; bc_v=3; organic=0"},
        {{{"b", "2"}, {"a", "1"}}, true, "auth_token=T; b=2; a=1; organic=1"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(TypedCookie("auth_token=T", c.extra, c.organic), c.cookie);
    }
}

TEST(CookieTest, EventForm) {
    // Unlike the typed form, this one ends with a semicolon and has no organic field. The second
    // case shows that an empty token and zero numbers are still written out, not left out.
    EXPECT_EQ(EventCookie("auth_token=T", 105, 3), "auth_token=T; init_version=105; bc_v=3;");
    EXPECT_EQ(EventCookie("auth_token=", 0, 0), "auth_token=; init_version=0; bc_v=0;");
}

TEST(CookieTest, ControlCharactersCannotReachAHeader) {
    EXPECT_TRUE(IsSendableHeaderValue("auth_token=abc-123_XYZ; organic=1"));
    EXPECT_TRUE(IsSendableHeaderValue(""));
    // A carriage return or line feed inside a value would end the header line and let the rest be
    // read as a header of its own. Tab and DEL are refused too, while empty text passes.
    for (const char* bad : {"a\r\nX-Evil: 1", "a\nb", "a\rb", "tab\there", "del\x7f"}) {
        EXPECT_FALSE(IsSendableHeaderValue(bad)) << bad;
    }
}

TEST(AppVersionTest, DotsRemovedThenReadAsDecimal) {
    struct Case {
        const char* version;
        std::int32_t number;
    };
    // "0.1.0" becomes "010" and must give 10, not the 8 of an octal reading. After the dots are
    // gone only digits may remain: a leading space, a sign or a suffix gives 0 for the whole text,
    // with no partial result. The largest 32-bit value still passes, and anything that overflows
    // gives 0.
    const Case cases[] = {{"1.0.5", 105},
                          {"0.1.0", 10},
                          {"2.10", 210},
                          {"7", 7},
                          {"", 0},
                          {"...", 0},
                          {"1.0-beta", 0},
                          {"99999999999", 0},
                          {" 1.0", 0},
                          {"-1.0", 0},
                          {"2147483647", 2147483647}};
    for (const Case& c : cases) {
        EXPECT_EQ(ParseAppVersion(c.version), c.number) << c.version;
    }
}

TEST(AppVersionTest, TheSetVersionIsTheOneRead) {
    // The version name outlives this test, so the earlier one is kept and put back at the end for
    // the tests that follow.
    const std::string previous = AppVersionName();
    SetAppVersionName("3.2.1");
    EXPECT_EQ(AppUtility::GetAppVersion(), 321);
    SetAppVersionName(previous);
}

// ---- settings -------------------------------------------------------------------------------

using wumble::test::TempDir;

TEST(ServerHostTest, OnlyHostsAndPortsPass) {
    // The port is optional, and an IPv6 address must stand in brackets so that its own colons
    // aren't taken for the one before the port.
    for (const char* good : {"127.0.0.1:8443", "us.wumble.example", "ap-1.wumble.example:443",
                             "[::1]:8443", "[::1]", "localhost"}) {
        EXPECT_TRUE(IsValidServerHost(good)) << good;
    }
    // Ports run from 1 to 65535, which puts 0 and 65536 just outside. A scheme, path, user, query
    // or fragment is refused because the text must be a bare host, and so are blanks and line
    // breaks.
    for (const char* bad :
         {"", "https://x.example", "x.example/path", "user@x.example", "x.example:0",
          "x.example:65536", "x.example:", "x .example", "x.example?a=1", "x.example#f", "[::1",
          "[zz]:1", ".x.example", "x.example:8443:1", "x\r\n.example"}) {
        EXPECT_FALSE(IsValidServerHost(bad)) << bad;
    }
}

TEST(NetSettingsTest, ReadFromTheDataFolderWithDefaultsForWhatCannotBeUsed) {
    // Expected values are taken from a default-constructed object, so changing a default doesn't
    // break these cases.
    const NetSettings defaults;
    struct Case {
        const char* name;
        const char* file;  // nullptr: no file
        std::string us;
        std::string ap;
        std::string ca;  // "@" stands for the data folder
        bool loopback;
        std::int32_t workers;
        bool logsProblem;
    };
    // One bad field costs only that field: with an invalid US host the AP host from the same file
    // is still used. A missing server.json is normal and logs nothing, but a ca_file that doesn't
    // exist is logged and its path kept.
    const Case cases[] = {
        {"no file", nullptr, defaults.server_host_us, defaults.server_host_ap, "", false,
         defaults.workers, false},
        {"full",
         R"({"server_host_us":"us.example:9443","server_host_ap":"ap.example","ca_file":"cert.pem","allow_loopback_http":true,"workers":8})",
         "us.example:9443", "ap.example", "@/cert.pem", true, 8, false},
        {"absolute ca file that is missing", R"({"ca_file":"/nonexistent/ca.pem"})",
         defaults.server_host_us, defaults.server_host_ap, "/nonexistent/ca.pem", false,
         defaults.workers, true},
        {"relative ca file", R"({"ca_file":"cert.pem"})", defaults.server_host_us,
         defaults.server_host_ap, "@/cert.pem", false, defaults.workers, false},
        {"bad host keeps its default",
         R"({"server_host_us":"evil.example/x","server_host_ap":"ap.example"})",
         defaults.server_host_us, "ap.example", "", false, defaults.workers, true},
        {"not JSON", "server_host_us = x", defaults.server_host_us, defaults.server_host_ap, "",
         false, defaults.workers, true},
        {"wrong kinds", R"({"allow_loopback_http":"yes","workers":"8"})", defaults.server_host_us,
         defaults.server_host_ap, "", false, defaults.workers, true},
        {"workers out of range", R"({"workers":0})", defaults.server_host_us,
         defaults.server_host_ap, "", false, defaults.workers, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        // Written for every case, so a relative ca_file names a file that exists and brings no
        // warning of its own.
        std::ofstream(dir.path() / "cert.pem") << "-----BEGIN CERTIFICATE-----\n";
        if (c.file != nullptr) {
            std::ofstream(dir.path() / "server.json") << c.file;
        }
        // The capture has to exist before the settings are loaded, or the messages it counts would
        // be gone.
        engine::log::Capture capture;
        const NetSettings settings = LoadNetSettings(dir.path());
        EXPECT_EQ(settings.server_host_us, c.us) << c.name;
        EXPECT_EQ(settings.server_host_ap, c.ap) << c.name;
        // rfind with position 0 is a test for a leading "@". substr(2) drops the slash as well:
        // "@/cert.pem" leaves "cert.pem", whereas joining "/cert.pem" would count as an absolute
        // path and replace the folder.
        const std::string ca =
            c.ca.rfind('@', 0) == 0 ? (dir.path() / c.ca.substr(2)).string() : c.ca;
        EXPECT_EQ(settings.ca_file, ca) << c.name;
        EXPECT_EQ(settings.allow_loopback_http, c.loopback) << c.name;
        EXPECT_EQ(settings.workers, c.workers) << c.name;
        const bool logged =
            capture.Count(engine::log::Level::Warn) + capture.Count(engine::log::Level::Error) > 0;
        EXPECT_EQ(logged, c.logsProblem) << c.name;
    }
}

TEST(NetSettingsTest, EntriesThatAreNoRegularFilesOfASaneSizeAreNeverRead) {
    const NetSettings defaults;
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;  // makes the entry at a path
    };
    // Opening a FIFO for reading can block until a writer appears, and /dev/zero has no end, so a
    // loader that simply opened and read these entries could hang. The large file holds
    // well-formed JSON, which leaves its size as the reason to refuse it.
    const Case cases[] = {
        {"a folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); }},
        {"a FIFO", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
        {"a link to /dev/zero",
         [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); }},
        {"a file far too large",
         [](const std::filesystem::path& p) {
             std::ofstream(p) << R"({"workers":8,"pad":")" << std::string(100 * 1024, 'x') << "\"}";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            TempDir dir;
            c.make(dir.path() / "server.json");
            engine::log::Capture capture;
            const NetSettings settings = LoadNetSettings(dir.path());
            EXPECT_EQ(settings.workers, defaults.workers);
            EXPECT_EQ(settings.server_host_us, defaults.server_host_us);
            EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "default server settings"));
        }
        // The oversized entry is skipped because it is a regular file, so the warning expected
        // below doesn't fit it. The name is wrapped in a std::string because comparing two char
        // pointers would compare addresses.
        if (std::string(c.name) != "a file far too large") {
            // A ca_file of that kind is dropped rather than handed to the transport.
            TempDir dir;
            c.make(dir.path() / "ca.pem");
            std::ofstream(dir.path() / "server.json") << R"({"ca_file":"ca.pem"})";
            engine::log::Capture capture;
            EXPECT_EQ(LoadNetSettings(dir.path()).ca_file, "");
            EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "not a regular file"));
        }
    }
}

TEST(NetSettingsTest, CommandLineOverridesWinUnlessInvalid) {
    NetSettings settings;
    settings.server_host_us = "us.example";
    NetOverrides overrides;
    overrides.serverHostAp = "127.0.0.1:9000";
    overrides.caFile = "/tmp/server-cert.pem";
    overrides.allowLoopbackHttp = true;
    EXPECT_TRUE(ApplyNetOverrides(settings, overrides));
    // No US host was given in the overrides, so the loaded one stays.
    EXPECT_EQ(settings.server_host_us, "us.example");
    EXPECT_EQ(settings.server_host_ap, "127.0.0.1:9000");
    EXPECT_EQ(settings.ca_file, "/tmp/server-cert.pem");
    EXPECT_TRUE(settings.allow_loopback_http);

    NetOverrides bad;
    bad.serverHostUs = "https://elsewhere.example/";
    bad.serverHostAp = "ap.example";
    engine::log::Capture capture;
    // The result reports that something was refused, but the valid AP host of the same set is
    // applied all the same. The bad US host leaves the earlier value in place, and the log names
    // its option.
    EXPECT_FALSE(ApplyNetOverrides(settings, bad));
    EXPECT_EQ(settings.server_host_us, "us.example");
    EXPECT_EQ(settings.server_host_ap, "ap.example");
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "--server-host-us"));
}

// ---- promise --------------------------------------------------------------------------------

void DrainAll() {
    // Handlers may post more work while they run, so draining repeats until a round reports
    // nothing. Ten rounds are the limit, which keeps work that posts itself again from looping
    // forever. The queue is shared by the process, so tests also call this first to clear what
    // earlier ones left behind.
    for (int i = 0; i < 10 && engine::MainQueue::Instance().Drain() > 0; ++i) {
    }
}

TEST(PromiseTest, HandlersRunFromTheMainQueueInOrderOnce) {
    DrainAll();
    Promise<int> promise;
    std::vector<std::string> seen;
    promise.Then([&](const int& v) { seen.push_back("then1:" + std::to_string(v)); })
        .Catch([&](const NetError&) { seen.push_back("catch"); })
        .Then([&](const int& v) { seen.push_back("then2:" + std::to_string(v)); });
    promise.Resolve(4);
    EXPECT_TRUE(seen.empty()) << "ran inside Resolve";
    // The first outcome is final: this value and the rejection after it are both ignored, which is
    // why the handlers below see 4 and the catch handler stays silent.
    promise.Resolve(5);
    promise.Reject(NetError{});
    DrainAll();
    EXPECT_THAT(seen, ::testing::ElementsAre("then1:4", "then2:4"));
    EXPECT_TRUE(promise.IsResolved());

    // Registered after settling: delivered at the next drain, and only once.
    promise.Then([&](const int& v) { seen.push_back("late:" + std::to_string(v)); });
    EXPECT_EQ(seen.size(), 2u);
    DrainAll();
    // The second drain would expose a handler that stayed registered and was delivered again.
    DrainAll();
    EXPECT_THAT(seen, ::testing::ElementsAre("then1:4", "then2:4", "late:4"));
}

TEST(PromiseTest, RejectionReachesOnlyCatchHandlers) {
    DrainAll();
    Promise<int> promise;
    std::vector<std::string> seen;
    promise.Then([&](const int&) { seen.push_back("then"); }).Catch([&](const NetError& e) {
        seen.push_back("catch:" + e.message);
    });
    NetError error;
    error.message = "down";
    promise.Reject(error);
    // Settling works the same way from this side: a promise that was rejected can't be resolved
    // afterwards, so the Then handler must not run.
    promise.Resolve(1);
    DrainAll();
    EXPECT_THAT(seen, ::testing::ElementsAre("catch:down"));
    EXPECT_TRUE(promise.IsRejected());
}

TEST(PromiseTest, AnExpiredGuardSilencesEveryHandler) {
    DrainAll();
    Promise<int> promise;
    int calls = 0;
    auto owner = std::make_shared<int>(0);
    promise.Guard(owner).Then([&](const int&) { ++calls; });
    // The guard must not keep its owner alive. This drops the only other reference before the
    // promise settles, so the handler has to be skipped at delivery.
    owner.reset();
    promise.Resolve(1);
    DrainAll();
    EXPECT_EQ(calls, 0);

    // The counterpart with a living owner shows that a guarded handler does run, so the zero above
    // comes from the expired guard.
    Promise<int> kept;
    auto living = std::make_shared<int>(0);
    kept.Guard(living).Then([&](const int&) { ++calls; });
    kept.Resolve(1);
    DrainAll();
    EXPECT_EQ(calls, 1);
}

TEST(PromiseTest, AThrowingHandlerDoesNotStopTheNextOne) {
    DrainAll();
    Promise<int> promise;
    int after = 0;
    // The exception must be caught around each handler: if it escaped, it would end the drain and
    // the second handler would be lost. Its text is expected in the error log.
    promise.Then([](const int&) { throw std::runtime_error("boom"); }).Then([&](const int&) {
        ++after;
    });
    engine::log::Capture capture;
    promise.Resolve(1);
    DrainAll();
    EXPECT_EQ(after, 1);
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "boom"));
}

}  // namespace
}  // namespace wumble

namespace wumble {
namespace {

TEST(DelaySchedulerTest, TasksRunFromTheMainQueueAndDieWithTheScheduler) {
    DrainAll();
    std::vector<int> ran;
    {
        // The inner block ends the scheduler's life while the one-hour task is still waiting; ran
        // is declared outside, so it outlives the scheduler and the tasks that refer to it.
        ThreadDelayScheduler scheduler;
        scheduler.After(std::chrono::milliseconds(0), [&] { ran.push_back(1); });
        scheduler.After(std::chrono::milliseconds(-5), [&] { ran.push_back(2); });
        // Far beyond the test: dropped when the scheduler goes.
        scheduler.After(std::chrono::hours(1), [&] { ran.push_back(3); });
        // Due tasks reach the queue from elsewhere, so the loop polls until both have run. With
        // 5000 rounds of at least a millisecond it allows about five seconds before giving up. A
        // negative delay counts as already due.
        for (int i = 0; i < 5000 && ran.size() < 2; ++i) {
            engine::MainQueue::Instance().Drain();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Both tasks are due at once and no order between them is promised, so either order
        // passes.
        EXPECT_THAT(ran, ::testing::UnorderedElementsAre(1, 2));
    }
    // Draining again after the scheduler is gone shows that it left nothing in the queue for the
    // third task.
    DrainAll();
    EXPECT_EQ(ran.size(), 2u);
}

}  // namespace
}  // namespace wumble
