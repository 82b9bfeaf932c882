// The shared test helpers: each one installs what it says and puts the process back as it was.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/core/clock.hpp"
#include "engine/core/main_queue.hpp"
#include "engine/core/time.hpp"
#include "engine/http/http_client.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/main_queue_wait.hpp"
#include "tests/support/manual_time.hpp"
#include "tests/support/memory_prefs.hpp"
#include "tests/support/temp_dir.hpp"

namespace wumble::test {
namespace {

namespace fs = std::filesystem;

// Two folders made with the same prefix must differ, so the prefix alone cannot be the name. The
// path is copied out of the block because the check that matters comes after the destructor has
// run.
TEST(TempDirTest, AFreshEmptyFolderRemovedWithItsContents) {
    fs::path kept;
    {
        TempDir a("wumble-support");
        TempDir b("wumble-support");
        ASSERT_TRUE(a.Ok());
        ASSERT_TRUE(b.Ok());
        EXPECT_NE(a.path(), b.path());
        EXPECT_TRUE(fs::is_directory(a.path()));
        EXPECT_TRUE(fs::is_empty(a.path()));
        EXPECT_EQ(a.path().parent_path(), fs::temp_directory_path());
        // rfind with position 0 can match only at the start, which makes this a "starts with"
        // test; the rest of the name is left open.
        EXPECT_EQ(a.path().filename().string().rfind("wumble-support-", 0), 0u);
        // Nested content makes sure the removal is recursive, since a plain remove fails on a
        // folder that is not empty.
        fs::create_directories(a.path() / "inner" / "deeper");
        std::ofstream(a.path() / "inner" / "file.txt") << "contents";
        kept = a.path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

// Removal has to restore access on the way down: a folder without permissions can be neither
// listed nor emptied by its owner.
TEST(TempDirTest, FoldersWhoseAccessWasTakenAwayAreRemovedToo) {
    // Root passes permission checks regardless, so the test would succeed without proving
    // anything.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "folder permissions do not bind the superuser";
    }
    fs::path kept;
    {
        TempDir dir("wumble-support");
        ASSERT_TRUE(dir.Ok());
        fs::create_directories(dir.path() / "locked" / "inner");
        std::ofstream(dir.path() / "locked" / "inner" / "file.txt") << "contents";
        // Locked from the inside out: once "locked" has no permissions, the path to "inner" can no
        // longer be followed.
        fs::permissions(dir.path() / "locked" / "inner", fs::perms::none);
        fs::permissions(dir.path() / "locked", fs::perms::none);
        // Read without execute lets the owner list the names in the folder but not reach the
        // entries behind them.
        fs::permissions(dir.path(), fs::perms::owner_read);
        kept = dir.path();
    }
    EXPECT_FALSE(fs::exists(kept));
}

TEST(UtcMsTest, CivilDateTimesReadAsUtc) {
    struct Case {
        int y, mo, d, h, mi, s;
        std::int64_t ms;
    };
    // The cases cover the epoch itself, a day and a second after it (86400 + 1 seconds, times
    // 1000), a leap day in a century year, the shared start constant and an instant before 1970,
    // which must come out negative.
    const Case cases[] = {
        {1970, 1, 1, 0, 0, 0, 0},
        {1970, 1, 2, 0, 0, 1, 86401000},
        {2000, 2, 29, 23, 59, 59, 951868799000},
        {2026, 3, 1, 10, 0, 0, kTestStartUtcMs},
        {1969, 12, 31, 23, 59, 59, -1000},
    };
    for (const Case& c : cases) {
        // Prints the date on a failure, because the loop reports the same source line for every
        // case.
        EXPECT_EQ(UtcMs(c.y, c.mo, c.d, c.h, c.mi, c.s), c.ms) << c.y << "-" << c.mo << "-" << c.d;
    }
}

// Checks go through engine::Clock as well as the ManualClock, to show that moving the object moves
// what the engine reads.
TEST(ManualClockTest, InstallsTheManualSourceAndPutsTheSystemOneBack) {
    {
        ManualClock clock(UtcMs(2026, 12, 22, 8), 8 * 3600);
        EXPECT_EQ(engine::Clock::Instance().NowUtcMilliseconds(), UtcMs(2026, 12, 22, 8));
        EXPECT_EQ(engine::Clock::Instance().UtcOffsetSeconds(), 8 * 3600);
        // 08:00 UTC plus the offset of 8 hours is 16:00 local.
        EXPECT_EQ(engine::Clock::Instance().NowLocal().hour, 16);
        clock.Advance(1500);
        EXPECT_EQ(engine::Clock::Instance().NowUtcMilliseconds(), UtcMs(2026, 12, 22, 8) + 1500);
        clock.Set(kTestStartUtcMs);
        EXPECT_EQ(clock.NowMs(), kTestStartUtcMs);
        EXPECT_EQ(engine::Clock::Instance().NowUtcMilliseconds(), kTestStartUtcMs);
        // Changes the offset on the source already installed; the engine's clock sees it without a
        // new SetSource.
        clock.source().SetUtcOffset(-3600);
        EXPECT_EQ(engine::Clock::Instance().UtcOffsetSeconds(), -3600);
    }
    // Back on the system's clock: "now" is no longer the manual instant but the system's.
    const std::int64_t system = engine::SystemClockSource().UtcMilliseconds();
    const std::int64_t now = engine::Clock::Instance().NowUtcMilliseconds();
    EXPECT_NE(now, kTestStartUtcMs);
    // The two readings are taken one after the other, so they may differ a little; a minute leaves
    // room for a slow machine.
    EXPECT_LE(std::llabs(now - system), 60000);
}

// Follows three times through the same frames: game time, which is scaled, real time, which is
// not, and the wall clock, which moves in whole milliseconds.
TEST(FrameClockTest, StepsFramesFromAFreshStartAndResetsAfterwards) {
    // Dirties the global frame time first, so the zero checks below prove that the FrameClock
    // constructor resets it.
    engine::Time::Instance().BeginFrame(3.0f, 3.0);  // left over from earlier work
    // Declared outside the block because `frames` keeps a pointer to it and the last checks still
    // read it.
    ManualClock wall(kTestStartUtcMs);
    {
        FrameClock frames(&wall);
        EXPECT_EQ(engine::Time::Instance().frameCount(), 0);
        EXPECT_EQ(engine::Time::Instance().time(), 0.0);
        // Doubles game time only: three steps of 0.25 s make 1.5 s of game time but 0.75 s of real
        // time.
        engine::Time::Instance().timeScale(2.0f);
        for (int i = 0; i < 3; ++i) {
            frames.Step(0.25f);
        }
        // A step that is no whole number of milliseconds: 16.67 ms moves the wall clock by 16.
        frames.Step(1.0f / 60.0f);
        EXPECT_EQ(engine::Time::Instance().frameCount(), 4);
        EXPECT_FLOAT_EQ(engine::Time::Instance().unscaledDeltaTime(), 1.0f / 60.0f);
        // Game time is scaled and summed frame by frame in single precision per frame.
        EXPECT_DOUBLE_EQ(engine::Time::Instance().time(),
                         1.5 + static_cast<double>(2.0f * (1.0f / 60.0f)));
        EXPECT_DOUBLE_EQ(frames.realtime(), 0.75 + static_cast<double>(1.0f / 60.0f));
        EXPECT_DOUBLE_EQ(engine::Time::Instance().realtimeSinceStartup(), frames.realtime());
        // The wall clock moved by each frame's whole milliseconds: 250 * 3 + 16.
        EXPECT_EQ(wall.NowMs(), kTestStartUtcMs + 766);
    }
    // The destructor's reset clears the scale of 2 along with the frame count, so it cannot leak
    // into a later test.
    EXPECT_EQ(engine::Time::Instance().frameCount(), 0);
    EXPECT_EQ(engine::Time::Instance().timeScale(), 1.0f);

    FrameClock alone;
    alone.Step(0.5f);
    EXPECT_EQ(wall.NowMs(), kTestStartUtcMs + 766);  // not attached: the wall clock stays
    // With the scale back at 1, game time equals the step.
    EXPECT_DOUBLE_EQ(engine::Time::Instance().time(), 0.5);
}

// Nesting two objects shows that what comes back is the previous store itself, not a new empty
// one.
TEST(MemoryPrefsTest, AnEmptyStoreForItsLifetimeThenThePreviousOne) {
    MemoryPrefs outer;
    engine::Prefs().SetString("outer", "kept");
    {
        MemoryPrefs inner;
        // Compares addresses, as two empty stores would look alike by content.
        EXPECT_EQ(&engine::Prefs(), &inner.store());
        EXPECT_FALSE(engine::Prefs().HasKey("outer"));
        engine::Prefs().SetInt("inner", 7);
        EXPECT_EQ(inner.store().GetInt("inner", 0), 7);
    }
    EXPECT_EQ(&engine::Prefs(), &outer.store());
    // The outer value survived because the store was set aside whole while the inner one was in
    // force.
    EXPECT_EQ(engine::Prefs().GetString("outer", ""), "kept");
    EXPECT_FALSE(engine::Prefs().HasKey("inner"));
}

// The thread id recorded by the posted work tells where it ran, which a plain flag could not.
TEST(DrainMainQueueUntilTest, RunsWorkPostedFromAnotherThreadOnThisOne) {
    std::optional<std::thread::id> ranOn;
    std::thread worker([&ranOn] {
        // The delay makes it likely that the first rounds find the queue empty, so the wait has to
        // go on polling.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        engine::MainQueue::Instance().Post([&ranOn] { ranOn = std::this_thread::get_id(); });
    });
    const bool done = DrainMainQueueUntil([&ranOn] { return ranOn.has_value(); });
    // Joined before the assertions: ASSERT_TRUE returns from the test on failure, and destroying a
    // thread that is still joinable ends the process.
    worker.join();
    EXPECT_TRUE(done);
    ASSERT_TRUE(ranOn.has_value());
    EXPECT_EQ(*ranOn, std::this_thread::get_id());
}

// Posts one request to the server and waits for its answer, giving the certificate file to the
// client as its CA so that the TLS check can pass. The server must be Ok(), since its address and
// certificate are read here.
engine::HttpResult PostTime(const LoopbackServer& server) {
    engine::HttpSettings settings;
    settings.caFile = server.CaFile();
    engine::HttpClient client(settings);
    engine::HttpRequest request;
    request.url = server.BaseUrl() + "a/zint/game/system/current_time";
    request.headers = {{"Content-Type", "application/json"},
                       {"cookie", "auth_token=support-test; organic=1"}};
    request.body = R"({"time_zone":"GMT+08:00"})";
    std::optional<engine::HttpResult> result;
    // The callback fills `result` by reference, so this function has to stay in the wait below
    // until it has run.
    client.Post(std::move(request), [&result](engine::HttpResult r) { result = std::move(r); });
    DrainMainQueueUntil([&result] { return result.has_value(); });
    // If the wait ran out, the caller gets a default HttpResult instead of an exception from an
    // empty optional.
    return result.value_or(engine::HttpResult{});
}

TEST(LoopbackServerTest, AnswersOverTlsWithItsCertificateTrusted) {
    fs::path certificate;
    {
        LoopbackServer server;
        // ASSERT rather than EXPECT: the members used below go through the server pointer, which
        // is null when the start failed.
        ASSERT_TRUE(server.Ok()) << server.Error();
        EXPECT_GT(server.Port(), 0);
        EXPECT_EQ(server.Host(), "127.0.0.1:" + std::to_string(server.Port()));
        EXPECT_EQ(server.BaseUrl(), "https://" + server.Host() + "/");
        const engine::HttpResult result = PostTime(server);
        EXPECT_TRUE(result.Succeeded()) << result.error;
        // One PostTime call must count as exactly one request.
        EXPECT_EQ(server.RequestCount(), 1u);
        // The path is copied out while the server lives, to be looked up again after it has gone.
        certificate = server.CaFile();
        EXPECT_TRUE(fs::exists(certificate));
    }
    // The certificate lives in its own data folder, which goes with it.
    EXPECT_FALSE(fs::exists(certificate));
}

// `dir` is declared first and so destroyed last, after the second server has stopped using the
// folder inside it.
TEST(LoopbackServerTest, ANamedDataFolderOutlivesItAndAnotherServerReopensIt) {
    TempDir dir("wumble-support");
    server::ServerOptions options;
    options.dataDir = dir.path() / "data";
    options.port = 8443;  // replaced: always an ephemeral port
    {
        // `options` is taken by value, so the replaced address and port stay in the server's copy
        // and the same options can start the second one.
        LoopbackServer first(options);
        ASSERT_TRUE(first.Ok()) << first.Error();
        EXPECT_NE(first.Port(), 8443);
        EXPECT_TRUE(PostTime(first).Succeeded());
    }
    // Checked after the first server has ended: a data folder named by the caller is not removed
    // with it.
    EXPECT_TRUE(fs::exists(dir.path() / "data" / "server.sqlite3"));
    LoopbackServer second(options);
    ASSERT_TRUE(second.Ok()) << second.Error();
    // A full request shows that the second server works on the reopened folder, not merely that it
    // started.
    EXPECT_TRUE(PostTime(second).Succeeded());
}

TEST(LoopbackServerTest, AServerThatCannotBeMadeSaysWhy) {
    TempDir dir("wumble-support");
    // A regular file where the data folder should be, so no folder can be made or opened at that
    // path.
    std::ofstream(dir.path() / "plain-file") << "not a folder";
    server::ServerOptions options;
    options.dataDir = dir.path() / "plain-file";
    LoopbackServer server(options);
    // The failure is reported through Ok() and Error(); an exception leaving the constructor would
    // end the test before this check.
    EXPECT_FALSE(server.Ok());
    EXPECT_FALSE(server.Error().empty());
}

}  // namespace
}  // namespace wumble::test
