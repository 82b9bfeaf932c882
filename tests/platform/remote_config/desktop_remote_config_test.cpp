// The desktop stand-in: the defaults, the data folder's file, and the game server's document on
// loopback, each overriding the one before; unreadable sources are logged and add nothing.
#include "platform/remote_config/desktop_remote_config.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "engine/core/main_queue.hpp"
#include "engine/log/log.hpp"
#include "server/core/game_server.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/main_queue_wait.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform {
namespace {

// Google Test builds a fresh fixture for each test, so each one has its own empty data folder. The
// main queue is the one thing the tests share. The tests write the file first, then build a
// service on Settings(), then run FetchAndActivate and look at the values.
class DesktopRemoteConfigTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder_.Ok());
        // The queue is a single instance for the whole process. Emptying it here keeps work posted
        // by an earlier test from running during this one's first drain.
        engine::MainQueue::Instance().Drain();
    }

    void WriteFile(const std::string& text) const {
        // The temporary stream closes at the end of the statement, so the text is on disk before
        // the caller goes on. Opening it also truncates the file, which lets a loop write one text
        // after another.
        std::ofstream(folder_.path() / kRemoteConfigFileName) << text;
    }

    // Checks, fetches and activates; answers how the fetch ended.
    FetchCompletion FetchAndActivate(DesktopRemoteConfig& service) {
        std::optional<DependencyStatus> status;
        service.CheckAndFixDependencies([&](DependencyStatus s) { status = s; });
        std::optional<FetchCompletion> ended;
        service.Fetch(std::chrono::seconds(0), [&](FetchCompletion c) { ended = c; });
        // Both answers have to come through the main queue, so neither may be set while the queue
        // has not been drained since the calls.
        EXPECT_FALSE(status || ended) << "a continuation ran inside the call";
        // The wait ends on the fetch alone. The dependency check was asked for first, so its
        // answer is expected to be there by then, and the next line checks that.
        EXPECT_TRUE(wumble::test::DrainMainQueueUntil([&] { return ended.has_value(); }));
        EXPECT_EQ(status, DependencyStatus::Available);
        service.Activate();
        // EXPECT does not stop the function, so ended may still be empty here. Cancelled is an
        // outcome that no test of this fixture expects, so the caller's own comparison fails too.
        return ended.value_or(FetchCompletion::Cancelled);
    }

    // Only the data folder is set, which leaves the file as the one source beyond the defaults.
    // Tests that need a server add documentUrl to the copy they get.
    DesktopRemoteConfigSettings Settings() const {
        DesktopRemoteConfigSettings settings;
        settings.dataFolder = folder_.path();
        return settings;
    }

    wumble::test::TempDir folder_{"remote-config"};
};

TEST_F(DesktopRemoteConfigTest, WithoutFileOrServerTheFetchFailsAndTheDefaultsStay) {
    DesktopRemoteConfig service(Settings());
    service.SetDefaults({{"CONFIG_LITTLE_CASH", "1"}});
    // Neither source gave a value, and that is what makes the fetch Failed. One readable source is
    // enough for Completed, as the test with the silent server shows.
    EXPECT_EQ(FetchAndActivate(service), FetchCompletion::Failed);
    EXPECT_EQ(service.Info().lastFetchStatus, LastFetchStatus::Failure);
    EXPECT_EQ(service.Info().lastFetchFailureReason, FetchFailureReason::Error);
    EXPECT_EQ(service.GetValue("CONFIG_LITTLE_CASH").source, ValueSource::Default);
}

TEST_F(DesktopRemoteConfigTest, TheFilesValuesOverrideTheDefaultsInTheirTexts) {
    // The two raw literals join into one JSON object. Its members cover a text, a nested object, a
    // number, a boolean and a null.
    WriteFile(R"({"CONFIG_LITTLE_CASH":"0","kIntervalAdExperience":{"intervalA":5},)"
              R"("count":3,"flag":true,"gone":null})");
    DesktopRemoteConfig service(Settings());
    service.SetDefaults({{"CONFIG_LITTLE_CASH", "1"}, {"other", "x"}});
    EXPECT_EQ(FetchAndActivate(service), FetchCompletion::Completed);
    EXPECT_EQ(service.Info().lastFetchStatus, LastFetchStatus::Success);
    struct Case {
        const char* key;
        const char* text;
        ValueSource source;
    };
    // A JSON text loses its quotes, so "0" reads as 0, while other values keep their JSON
    // spelling: 3, true, {"intervalA":5}. A null counts as no value at all, so "gone" has the
    // Static source and an empty text. The key "other" is not in the file and keeps its default.
    const Case cases[] = {
        {"CONFIG_LITTLE_CASH", "0", ValueSource::File},
        {"kIntervalAdExperience", R"({"intervalA":5})", ValueSource::File},
        {"count", "3", ValueSource::File},
        {"flag", "true", ValueSource::File},
        {"gone", "", ValueSource::Static},
        {"other", "x", ValueSource::Default},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(service.GetValue(c.key).text, c.text) << c.key;
        EXPECT_EQ(service.GetValue(c.key).source, c.source) << c.key;
    }
    EXPECT_TRUE(service.GetBool("flag"));
}

TEST_F(DesktopRemoteConfigTest, AnUnreadableFileIsLoggedAndIgnored) {
    // The first text does not parse, the next two are valid JSON but not objects, and the last is
    // an empty file. All four must end in the same log message.
    const char* texts[] = {"not json", "[1]", "\"text\"", ""};
    for (const char* text : texts) {
        WriteFile(text);
        // A new capture for each text, so a message logged for an earlier one cannot satisfy this
        // pass.
        engine::log::Capture log;
        DesktopRemoteConfig service(Settings());
        service.SetDefaults({{"CONFIG_LITTLE_CASH", "1"}});
        EXPECT_EQ(FetchAndActivate(service), FetchCompletion::Failed) << text;
        EXPECT_EQ(service.GetValue("CONFIG_LITTLE_CASH").source, ValueSource::Default) << text;
        EXPECT_TRUE(log.Contains(engine::log::Level::Error, "remote_config.json is not a JSON"))
            << text;
    }
    std::filesystem::remove(folder_.path() / kRemoteConfigFileName);
    // A folder under the file's name exists but has no text to read, which gives a different
    // message from bad JSON. The file left by the loop has to be removed first, or the folder
    // could not take its name.
    std::filesystem::create_directory(folder_.path() / kRemoteConfigFileName);
    engine::log::Capture log;
    DesktopRemoteConfig service(Settings());
    EXPECT_EQ(FetchAndActivate(service), FetchCompletion::Failed);
    EXPECT_TRUE(log.Contains(engine::log::Level::Error, "remote_config.json cannot be read"));
}

// The real server on loopback: its document overrides the file, key by key.
TEST_F(DesktopRemoteConfigTest, TheServersDocumentOverridesTheFile) {
    server::ServerOptions options;
    // CONFIG_LITTLE_CASH is in all three sources: 1 by default, 0 in the file, 2 on the server.
    // The keys n and fromFile are in one source each, which shows that the server's document is
    // merged in and does not replace the file's values as a whole.
    options.api.remoteConfig = server::Json::parse(R"({"CONFIG_LITTLE_CASH":"2","n":7})");
    // The server runs until this object is destroyed, so it has to stay in scope until the fetch
    // has ended.
    wumble::test::LoopbackServer game(options);
    ASSERT_TRUE(game.Ok()) << game.Error();
    WriteFile(R"({"CONFIG_LITTLE_CASH":"0","fromFile":"f"})");
    DesktopRemoteConfigSettings settings = Settings();
    settings.documentUrl = game.BaseUrl() + std::string(kRemoteConfigPath);
    settings.http.caFile = game.CaFile();
    DesktopRemoteConfig service(settings);
    service.SetDefaults({{"CONFIG_LITTLE_CASH", "1"}});
    EXPECT_EQ(FetchAndActivate(service), FetchCompletion::Completed);
    EXPECT_EQ(service.GetValue("CONFIG_LITTLE_CASH").text, "2");
    EXPECT_EQ(service.GetValue("CONFIG_LITTLE_CASH").source, ValueSource::Server);
    EXPECT_EQ(service.GetLong("n"), 7);
    EXPECT_EQ(service.GetValue("fromFile").source, ValueSource::File);
    EXPECT_GT(service.Info().fetchTimeMs, 0);
}

// A server that does not answer adds nothing: the file's values still arrive.
TEST_F(DesktopRemoteConfigTest, AServerThatDoesNotAnswerLeavesTheFilesValues) {
    std::string url;
    std::string caFile;
    {
        // The inner scope stops the server before the fetch. The address kept in url was a real
        // one, but nothing is serving there any more.
        wumble::test::LoopbackServer game;
        ASSERT_TRUE(game.Ok()) << game.Error();
        url = game.BaseUrl() + std::string(kRemoteConfigPath);
    }
    WriteFile(R"({"CONFIG_LITTLE_CASH":"0"})");
    DesktopRemoteConfigSettings settings = Settings();
    settings.documentUrl = url;
    engine::log::Capture log;
    DesktopRemoteConfig service(settings);
    // The file alone makes the fetch Completed; the silent server shows only in the log, as a
    // warning and not as an error.
    EXPECT_EQ(FetchAndActivate(service), FetchCompletion::Completed);
    EXPECT_EQ(service.GetValue("CONFIG_LITTLE_CASH").source, ValueSource::File);
    EXPECT_TRUE(log.Contains(engine::log::Level::Warn, "did not answer"));
}

// An array parses but is not an object, and a lone brace does not parse; both give no document.
// Inside an object, a nested array comes back as compact JSON text and 1.5 as its own digits.
TEST(RemoteDocument, OnlyAJsonObjectGivesValues) {
    EXPECT_FALSE(ReadRemoteDocument("[]", ValueSource::Server, "doc").has_value());
    EXPECT_FALSE(ReadRemoteDocument("{", ValueSource::Server, "doc").has_value());
    const auto values = ReadRemoteDocument(R"({"a":[1,2],"b":1.5})", ValueSource::Server, "doc");
    ASSERT_TRUE(values.has_value());
    EXPECT_EQ(values->at("a").text, "[1,2]");
    EXPECT_EQ(values->at("b").text, "1.5");
}

}  // namespace
}  // namespace platform
