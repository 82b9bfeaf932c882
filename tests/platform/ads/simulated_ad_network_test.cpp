/*
 * Drives a simulated ad network through hand-stepped frames and compares the text its callbacks
 * leave behind with the expected order. The fixture registers the same noting callbacks for both
 * ad formats, so one `calls` list shows how loads, shows, rewards and closes follow each other.
 * Time moves when Run steps the clock and then updates the network, so a test has to run frames
 * between a load and its show. Scripted outcomes steer single loads and shows. The last tests
 * leave the network aside and check how the settings file and outcome names are read.
 */
#include "platform/ads/simulated_ad_network.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/random.hpp"
#include "tests/support/manual_time.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform {
namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Both formats use this one unit name, so the network has to tell loaded ads apart by format and
// not by name alone.
constexpr std::string_view kUnit = "0123456789abcdef";

SimulatedAdSettings Settings(std::string key, double fillRate, double loadSeconds) {
    SimulatedAdSettings settings;
    settings.sdkKey = std::move(key);
    settings.fillRate = fillRate;
    settings.loadSeconds = loadSeconds;
    return settings;
}

// A network on frame time of the test's own, noting every callback as "<callback> <unit>".
class NetworkTest : public ::testing::Test {
  protected:
    explicit NetworkTest(SimulatedAdSettings settings = {}) : network(std::move(settings)) {
        // The generator is shared by the whole process; seeding it here makes its draws
        // independent of the tests that ran before.
        engine::Random::Instance().Seed(7);
        for (AdFormat format : {AdFormat::Rewarded, AdFormat::Interstitial}) {
            network.SetCallbacks(format, Noting());
        }
    }

    AdCallbacks Noting() {
        AdCallbacks c;
        // The inner callback keeps `what` as a bare pointer, so pass text that outlives the
        // network, such as the literals below.
        const auto note = [this](const char* what) {
            return [this, what](std::string_view unit, const AdInfo& info) {
                // The placement is added when there is one: a load gives "loaded <unit>", a show
                // for placement p gives "displayed <unit> @p".
                calls.push_back(std::string(what) + " " + std::string(unit) +
                                (info.placement.empty() ? "" : " @" + info.placement));
            };
        };
        c.loaded = note("loaded");
        c.displayed = note("displayed");
        c.clicked = note("clicked");
        c.rewarded = note("rewarded");
        c.hidden = note("hidden");
        c.revenuePaid = note("revenue");
        c.loadFailed = [this](std::string_view unit, const AdError& e) {
            calls.push_back("loadFailed " + std::string(unit) + " " + std::to_string(e.code));
        };
        // The info is dropped here, so a failed display is noted with its code and without a
        // placement.
        c.displayFailed = [this](std::string_view unit, const AdError& e, const AdInfo&) {
            calls.push_back("displayFailed " + std::string(unit) + " " + std::to_string(e.code));
        };
        return c;
    }

    void Run(float seconds) {
        // Adding a half before the cut rounds to the nearest frame, so float error cannot lose
        // one: 0.1 s gives 6 frames and kFrame gives exactly 1.
        const int frames = static_cast<int>(seconds / kFrame + 0.5f);
        for (int i = 0; i < frames; ++i) {
            // The clock moves first, so that the update already sees the new frame's time.
            clock_.Step(kFrame);
            network.Update();
        }
    }

    // Loads, plays the ad to its end and closes it.
    void PlayThrough(AdFormat format) {
        network.Load(format, kUnit);
        Run(1.0f);
        network.Show(format, kUnit, "orchel_new_kennel_R");
        Run(0.1f);
        EXPECT_FALSE(network.Close()) << "the countdown still runs";
        // Together with the 0.1 s above this passes the ad's 5 s countdown, so the Close below
        // comes after the reward is due.
        Run(5.0f);
        network.Close();
        Run(0.1f);
    }

    wumble::test::FrameClock clock_;
    SimulatedAdNetwork network;
    std::vector<std::string> calls;
};

struct OrderCase {
    const char* name;
    // Outcomes queued before the ad is loaded; an empty script leaves the load filled and the ad
    // played normally.
    std::vector<AdOutcome> script;
    AdFormat format;
    std::vector<std::string> calls;
};

// A show that fails for want of a loaded ad reports -24, while one whose ad was loaded but could
// not be displayed reports -4205. The no-fill case therefore ends in two failures: 204 from the
// load, then -24 from the show that follows it anyway.
TEST_F(NetworkTest, EveryShowEndsWithHiddenOrDisplayFailedInTheSdksOrder) {
    const std::string u(kUnit);
    const std::string at = " @orchel_new_kennel_R";
    const OrderCase cases[] = {
        {"filled",
         {},
         AdFormat::Rewarded,
         {"loaded " + u, "displayed " + u + at, "rewarded " + u + at, "hidden " + u + at,
          "revenue " + u + at}},
        {"click",
         {AdOutcome::click},
         AdFormat::Rewarded,
         {"loaded " + u, "displayed " + u + at, "clicked " + u + at, "rewarded " + u + at,
          "hidden " + u + at, "revenue " + u + at}},
        {"reward withheld",
         {AdOutcome::noreward},
         AdFormat::Rewarded,
         {"loaded " + u, "displayed " + u + at, "hidden " + u + at, "revenue " + u + at}},
        {"display failure",
         {AdOutcome::fail},
         AdFormat::Rewarded,
         {"loaded " + u, "displayFailed " + u + " -4205"}},
        {"no fill",
         {AdOutcome::nofill},
         AdFormat::Rewarded,
         {"loadFailed " + u + " 204", "displayFailed " + u + " -24"}},
        {"interstitial",
         {},
         AdFormat::Interstitial,
         {"loaded " + u, "displayed " + u + at, "hidden " + u + at, "revenue " + u + at}},
    };
    // One network plays all the cases in turn, so the notes and the script are cleared first; the
    // checks at the end make sure that no ad or outcome leaks into the next case.
    for (const OrderCase& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        network.ClearScript();
        for (AdOutcome outcome : c.script) {
            network.Script(outcome);
        }
        PlayThrough(c.format);
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(network.isShowing());
        EXPECT_TRUE(network.script().empty());
    }
}

TEST_F(NetworkTest, TheCountdownRunsOnGameTimeAndSkipEndsItAtOnce) {
    network.Load(AdFormat::Rewarded, kUnit);
    Run(1.0f);
    network.Show(AdFormat::Rewarded, kUnit, "p");
    Run(2.0f);
    ASSERT_TRUE(network.showing().has_value());
    // 2 s of the 5 s countdown are gone. The tolerance of 0.02 is a little more than one frame of
    // about 0.0167 s.
    EXPECT_NEAR(network.showing()->remaining, 3.0, 0.02);
    EXPECT_EQ(network.showing()->placement, "p");
    EXPECT_FALSE(network.Close());
    EXPECT_TRUE(network.Skip());
    // The reward for a skipped countdown is looked for after one more update, before the ad is
    // closed.
    Run(kFrame);
    EXPECT_EQ(network.remaining(), 0.0);
    EXPECT_EQ(calls.back(), "rewarded " + std::string(kUnit) + " @p");
    EXPECT_TRUE(network.Close());
    EXPECT_FALSE(network.Skip());
}

// The interstitial is first shown with nothing loaded (-24), then loaded but shown while the
// rewarded ad plays (-4205). The refused show must not use up its ad, whereas the displayed one is
// no longer loaded.
TEST_F(NetworkTest, AShowWhileAnotherPlaysOrWithoutALoadFailsToDisplay) {
    network.Show(AdFormat::Interstitial, kUnit, "p");
    network.Load(AdFormat::Rewarded, kUnit);
    network.Load(AdFormat::Interstitial, kUnit);
    Run(1.0f);
    network.Show(AdFormat::Rewarded, kUnit, "p");
    network.Show(AdFormat::Interstitial, kUnit, "p");
    Run(kFrame);
    const std::string u(kUnit);
    EXPECT_EQ(calls, (std::vector<std::string>{"displayFailed " + u + " -24", "loaded " + u,
                                               "loaded " + u, "displayed " + u + " @p",
                                               "displayFailed " + u + " -4205"}));
    EXPECT_TRUE(network.anyLoaded(AdFormat::Interstitial)) << "the refused ad stays loaded";
    EXPECT_FALSE(network.anyLoaded(AdFormat::Rewarded));
}

// The load takes `nofill` although `noreward` was queued first, and leaves the latter for a show.
// Both are taken within the Load or Show call itself, as the script is checked before another
// frame runs.
TEST_F(NetworkTest, ScriptedOutcomesAreTakenByTheLoadsAndShowsTheyBelongTo) {
    network.Script(AdOutcome::noreward);
    network.Script(AdOutcome::nofill);
    network.Load(AdFormat::Rewarded, kUnit);
    EXPECT_EQ(network.script(), std::deque<AdOutcome>{AdOutcome::noreward});
    Run(1.0f);
    EXPECT_EQ(calls.back(), "loadFailed " + std::string(kUnit) + " 204");
    network.Load(AdFormat::Rewarded, kUnit);
    Run(1.0f);
    network.Show(AdFormat::Rewarded, kUnit, "p");
    EXPECT_TRUE(network.script().empty());
}

class EmptyNetworkTest : public NetworkTest {
  protected:
    // Loading takes 0.5 s, half of the second each round runs, so one load has failed before the
    // next begins.
    EmptyNetworkTest() : NetworkTest(Settings("", 0.0, 0.5)) {}
};

TEST_F(EmptyNetworkTest, AFillRateOfNothingFailsEveryLoad) {
    for (int i = 0; i < 5; ++i) {
        network.Load(AdFormat::Rewarded, kUnit);
        Run(1.0f);
    }
    EXPECT_EQ(calls, std::vector<std::string>(5, "loadFailed " + std::string(kUnit) + " 204"));
}

struct SettingsCase {
    const char* text;
    SimulatedAdSettings expected;
};

// Each value is judged by itself: a fill rate outside 0 to 1 or a value of the wrong type falls
// back to its default, and so does everything when the text is not a JSON object.
TEST(SimulatedAdSettings, AreReadFromTheFileAndABadValueKeepsItsDefault) {
    const wumble::test::TempDir folder("wumble-ad-settings");
    const auto file = folder.path() / "ads.json";
    const SettingsCase cases[] = {
        {R"({"sdk_key":"k-1","fill_rate":0.25,"load_seconds":2})", Settings("k-1", 0.25, 2.0)},
        {R"({"fill_rate":1.5,"load_seconds":"soon"})", {}},
        {R"({"fill_rate":-0.1,"sdk_key":7})", {}},
        {"not json", {}},
        {"[1,2]", {}},
    };
    for (const SettingsCase& c : cases) {
        SCOPED_TRACE(c.text);
        // The temporary stream truncates the file and closes at the end of this statement, so the
        // text is complete before it is read.
        std::ofstream(file) << c.text;
        const SimulatedAdSettings read = ReadSimulatedAdSettings(file);
        EXPECT_EQ(read.sdkKey, c.expected.sdkKey);
        EXPECT_EQ(read.fillRate, c.expected.fillRate);
        EXPECT_EQ(read.loadSeconds, c.expected.loadSeconds);
    }
    EXPECT_EQ(ReadSimulatedAdSettings(folder.path() / "missing.json").fillRate, 1.0);

    // What is no settings file at all is never read: a folder, a FIFO (which would block the
    // start), a file too large to be one.
    std::filesystem::create_directory(folder.path() / "folder.json");
    ASSERT_EQ(::mkfifo((folder.path() / "fifo.json").c_str(), 0600), 0);
    const auto large = folder.path() / "large.json";
    // Spaces after the object are still valid JSON, so a reader that took in this file would
    // return 0.5; the default of 1.0 shows that its size ruled it out.
    std::ofstream(large) << R"({"fill_rate":0.5})" << std::string(1u << 20, ' ');
    for (const char* name : {"folder.json", "fifo.json", "large.json"}) {
        EXPECT_EQ(ReadSimulatedAdSettings(folder.path() / name).fillRate, 1.0) << name;
    }
}

TEST(AdOutcomes, NamesReadBack) {
    for (const char* name : {"reward", "noreward", "nofill", "fail", "click"}) {
        const auto outcome = ParseOutcome(name);
        ASSERT_TRUE(outcome.has_value()) << name;
        EXPECT_EQ(OutcomeName(*outcome), name);
    }
    // Names must match exactly: a word that is no outcome and a capital letter are both refused.
    EXPECT_FALSE(ParseOutcome("clear").has_value());
    EXPECT_FALSE(ParseOutcome("Reward").has_value());
}

}  // namespace
}  // namespace platform
