// The resource information, the server time and the picture loader against the real game server
// on loopback (an ephemeral port, its own certificate trusted through the CA setting), with the
// store in memory, the wall clock moved by hand and the cache in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/main_queue.hpp"
#include "engine/json/json.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/graphic.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/net/base_config_tool.hpp"
#include "game/net/image_hook.hpp"
#include "game/net/image_loader.hpp"
#include "game/net/lru_cache.hpp"
#include "game/net/net_context.hpp"
#include "game/net/net_settings.hpp"
#include "game/net/resources_helper.hpp"
#include "game/net/sha1.hpp"
#include "game/save/pref_keys.hpp"
#include "game/save/user_prefs.hpp"
#include "platform/android/fake_android_side.hpp"
#include "server/core/content.hpp"
#include "server/core/fault.hpp"
#include "tests/support/fake_android.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/main_queue_wait.hpp"
#include "tests/support/manual_time.hpp"
#include "tests/support/memory_prefs.hpp"
#include "tests/support/temp_dir.hpp"

namespace wumble {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Passed as the first NetTiming value by Serve and by the failure test, at 20 ms, so that waits
// measured in it cost the tests next to nothing.
constexpr std::chrono::milliseconds kSecond{20};
// Relative to the server's base address and without a leading slash, because Url joins the two
// texts as they are. The folder part equals the contentFolder that Serve gives the loader.
constexpr const char* kPicture = "wumble/pictures/prize_1.png";

// Writes a content folder whose resource information is `info` and whose pictures are the
// build's baked ones.
void WriteContent(const fs::path& folder, const std::string& info) {
    // A folder that already exists, such as a fresh TempDir, is no error here.
    fs::create_directories(folder);
    // The copy does not overwrite, so a second call on the same folder throws on the first picture
    // already there. Use one new folder for each call.
    fs::copy(server::BuiltContentFolder() / "pictures", folder / "pictures",
             fs::copy_options::recursive);
    // The unnamed stream is closed at the end of the statement, so the text is on disk before a
    // server is started on the folder.
    std::ofstream(folder / "resources.json") << info;
}

// Builds the options for Serve. Without `content` the server keeps its default content folder, and
// without `fault` it answers normally. `hold` counts only together with a fault.
server::ServerOptions Options(std::optional<fs::path> content = std::nullopt,
                              const char* fault = nullptr,
                              std::chrono::milliseconds hold = 3000ms) {
    server::ServerOptions options;
    if (content) {
        options.contentDir = *content;
    }
    if (fault != nullptr) {
        // value() throws on a plan that does not parse, so a mistyped fault stops the test instead
        // of letting it run against a healthy server.
        options.fault = server::ParseFaultPlan(fault).value();
        options.faultHold = hold;
    }
    return options;
}

// Holds one simulated device for one test. SetUp prepares the Android side, the scene and a clean
// run but starts no server, so a test that only reads the store can skip Serve. Tests that need
// the network call Serve once their content folder is written. A new start is played by
// ResourcesHelper::ResetForRun for the resource information and by Restart for the loader; the
// store and the cache folder live on through both.
class ResourcesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        fakeAndroid_.emplace();
        // Points into fakeAndroid_, so it is valid only until TearDown resets that member.
        android = &fakeAndroid_->side();
        android->token = "tok-resources-1";
        scene_ = std::make_unique<engine::Scene>();
        // ResourcesHelper keeps its state in statics, which outlive a fixture. Without this a test
        // would see the loaded flag and the "already asked" state of the test before it.
        ResourcesHelper::ResetForRun();
        // Runs tasks left from an earlier test now, before this test starts requests of its own.
        engine::MainQueue::Instance().Drain();
    }
    // Takes things down in order of dependence: first the two singletons while the scene still
    // exists, then the network settings and the server, then the tasks still queued, and only then
    // the scene and the Android side.
    void TearDown() override {
        ImageLoader::DestoryInstance();
        BaseConfigTool::DestoryInstance();
        // Destroying the singletons is completed by the scene, so this has to come after both
        // DestoryInstance calls and before scene_ is reset.
        scene_->FlushDestroyed();
        // The observer captures `this`. If it stayed set, a later send would write into the
        // vectors of a fixture that is gone.
        NetContext::Instance().SetSendObserver(nullptr);
        NetContext::Instance().Configure(NetSettings{});
        if (server_) {
            server_->Stop();
        }
        // Stopping the server can still leave answers queued. They are run here, while the scene
        // exists and before ResetForRun clears what they may have changed.
        engine::MainQueue::Instance().Drain();
        scene_.reset();
        ResourcesHelper::ResetForRun();
        ImageLoader::Configure({});
        fakeAndroid_.reset();
    }

    // Starts the server (before the hand-moved clock, so its certificate is valid now) and
    // points the game and the loader at it.
    void Serve(server::ServerOptions options = Options(),
               NetTiming timing = {kSecond, 30000ms, 10000ms}) {
        // Replaces a server that is still held. The URLs made from the old one then no longer fit,
        // since each server listens on its own port.
        server_.emplace(std::move(options));
        // The ASSERT macros return from the enclosing function without a value, so a helper that
        // uses them has to return void.
        ASSERT_TRUE(server_->Ok()) << server_->Error();
        NetSettings settings;
        settings.server_host_us = server_->Host();
        settings.server_host_ap = server_->Host();
        settings.ca_file = server_->CaFile();
        NetContext::Instance().Configure(settings, timing);
        // Records each request as it is sent, before its answer can change the store. The version
        // is read at the same moment, which lets a test tell a value written before the request
        // from one written by the answer.
        NetContext::Instance().SetSendObserver([this](const engine::HttpRequest& request) {
            sentBodies.push_back(request.body);
            versionAtSend.push_back(engine::Prefs().GetInt(prefkeys::PRIZE_CENTER_VERSION, 0));
        });
        // The loader gets the same CA file as the game, because the server's certificate is its
        // own. The old host is a made-up name that has to be rewritten to the running server
        // before anything can be fetched from it.
        ImageLoaderSettings loader;
        loader.cacheFolder = cache_.path() / "wumble";
        loader.http.caFile = server_->CaFile();
        loader.oldContentHost = "cdn-old.wumble.example";
        loader.contentHost = server_->Host();
        loader.contentFolder = "wumble/pictures";
        ImageLoader::Configure(loader);
        clock_.emplace();
    }

    // Needs Serve first, since it reads server_. The base address ends with a slash and `path`
    // does not begin with one.
    std::string Url(const std::string& path = kPicture) const { return server_->BaseUrl() + path; }

    // True once the request is settled, whether it worked or not: a failed request sets the loaded
    // flag as well. A test that cares about the outcome has to look at the data or the log.
    bool WaitLoaded() {
        return test::DrainMainQueueUntil([] { return ResourcesHelper::ResourcesInfoLoaded(); });
    }

    // A new start: the loader of the last one is gone, the store and the cache stay.
    ImageLoader& Restart() {
        // Destroys the old loader completely before Instance() makes the next, so that the new one
        // begins with an empty memory cache and a download count of 0. References and resource
        // pointers taken from the old loader are dangling after this call.
        ImageLoader::DestoryInstance();
        scene_->FlushDestroyed();
        return ImageLoader::Instance();
    }

    // Asks for `url` until the loader holds it (each ask past the first is answered from memory
    // or starts nothing new while the fetch runs).
    const LoaderResource* LoadAndWait(ImageLoader& loader, const std::string& url) {
        // The condition itself asks the loader, so a load that fails is started again by the next
        // round. Tests that want to see one failure, or count its downloads, ask once and wait for
        // RequestingList to become empty instead. The result is null if the wait gives up, and it
        // belongs to the loader.
        const LoaderResource* held = nullptr;
        test::DrainMainQueueUntil([&] {
            held = loader.GetImageOrLoad(url);
            return held != nullptr;
        });
        return held;
    }

    platform::FakeAndroidSide* android = nullptr;
    // Filled together with versionAtSend by the observer in Serve: the entries at one index belong
    // to the same request. Clear both when a test compares them case by case.
    std::vector<std::string> sentBodies;
    // Holds 0 where no version was stored at the time of the send.
    std::vector<std::int32_t> versionAtSend;
    // Empty until Serve runs, like clock_.
    std::optional<test::LoopbackServer> server_;
    std::optional<test::ManualClock> clock_;
    test::TempDir cache_;

  private:
    // Lives as long as the fixture, so what one start stores is still there for the next start
    // inside the same test.
    test::MemoryPrefs prefs_;
    std::unique_ptr<engine::Scene> scene_;
    std::optional<test::FakeAndroid> fakeAndroid_;
};

// ---- the resource information ---------------------------------------------------------------

TEST_F(ResourcesTest, VersionRulesForNewUpdatedAndKnownPlayers) {
    test::TempDir content;
    WriteContent(content.path(),
                 R"({"name":"bonus_center","version":5,"resources":{"assets":[],"fragments":[]},)"
                 R"("rule":"","entrance":[]})");
    // Version 5 is neither the 3 that is sent by default nor the stored 4, so finding 5 afterwards
    // can only come from the answer.
    Serve(Options(content.path()));
    // One kind of player and what the request must look like. storedAtSend separates the two
    // players without a version: with the flag nothing is stored before the send (0), without it
    // version 3 is written first and then sent.
    struct Case {
        const char* what;
        std::int32_t storedVersion;  // 0: none stored
        bool dynamicFlag;
        std::int32_t storedAtSend;
        const char* sentTail;
    };
    const Case cases[] = {
        {"first start with the dynamic flag", 0, true, 0,
         R"("name":"bonus_center","version":3,"latest":true})"},
        {"updated player without the flag", 0, false, 3,
         R"("name":"bonus_center","version":3,"latest":false})"},
        {"a version stored", 4, true, 4, R"("name":"bonus_center","version":4,"latest":false})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Ends the previous case's run. Otherwise RequestResources would count as already called
        // and send nothing.
        ResourcesHelper::ResetForRun();
        engine::Prefs().DeleteKey(prefkeys::PRIZE_CENTER_VERSION);
        // With 0 the key stays deleted, since a missing version and a stored one are different
        // cases for the helper.
        if (c.storedVersion != 0) {
            engine::Prefs().SetInt(prefkeys::PRIZE_CENTER_VERSION, c.storedVersion);
        }
        engine::Prefs().SetInt(prefkeys::IS_PRIZE_CENTER_DYNAMIC, c.dynamicFlag ? 1 : 0);
        sentBodies.clear();
        versionAtSend.clear();
        ResourcesHelper::RequestResources();
        ResourcesHelper::RequestResources();  // once per start
        ASSERT_TRUE(WaitLoaded());
        ASSERT_EQ(sentBodies.size(), 1u);
        // Only the part with the name, version and flag is compared, so the other fields of the
        // body may change freely.
        EXPECT_NE(sentBodies[0].find(c.sentTail), std::string::npos) << sentBodies[0];
        EXPECT_EQ(versionAtSend[0], c.storedAtSend);
        // Whatever was stored before, the version of the answer replaces it.
        EXPECT_EQ(engine::Prefs().GetInt(prefkeys::PRIZE_CENTER_VERSION, 0), 5);
        ASSERT_NE(ResourcesHelper::resourceInfoData(), nullptr);
        EXPECT_EQ(ResourcesHelper::resourceInfoData()->version, 5);
    }
}

TEST_F(ResourcesTest, TheAnswerIsStoredAndServesTheNextStartBeforeItsOwnAnswer) {
    Serve();
    ResourcesHelper::RequestResources();
    ASSERT_TRUE(WaitLoaded());
    // The answer is kept as text under this key, and the look-ups of a later start read that text.
    const std::string stored = engine::Prefs().GetString(ResourcesHelper::RESOURCE_INFO_DATA, "");
    ASSERT_FALSE(stored.empty());
    // The stored text is indented JSON with one field to a line, two spaces deep, and not the
    // compact form the server may send.
    EXPECT_NE(stored.find("\n  \"name\": \"bonus_center\""), std::string::npos) << stored;

    ResourcesHelper::ResetForRun();  // the next start, nothing asked yet
    // The flag is still false during the look-ups below, which proves that they are answered from
    // the store and need no request of this start.
    EXPECT_FALSE(ResourcesHelper::ResourcesInfoLoaded());
    const auto prize = ResourcesHelper::GetFragmentResource(1, "prize_img");
    ASSERT_TRUE(prize);
    EXPECT_EQ(prize->url, Url("wumble/pictures/prize_1.png"));
    // "Japanese" is turned into the folder name "jp" before the assets are searched, hence the _jp
    // picture.
    const auto title = ResourcesHelper::GetAssetsResource("welfare_title", "Japanese");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->url, Url("wumble/pictures/welfare_title_jp.png"));
}

TEST_F(ResourcesTest, FailuresAndForeignAnswersSetTheFlagAndFallBackToVersionThree) {
    // Each row runs against its own server. `fault` makes that server misbehave, while `content`
    // makes it answer properly with unexpected data. In the first kind the stored information must
    // survive; in the second it is replaced.
    struct Case {
        const char* what;
        const char* fault;
        std::optional<std::string> content;  // a resource information of our own
        const char* logged;
        std::size_t sends;  // a body that is no envelope is not sent again
    };
    const Case cases[] = {
        {"server errors", "500", std::nullopt, "the resource information failed", 3},
        {"not JSON", "garbage", std::nullopt, "the resource information failed", 1},
        {"never answers", "timeout", std::nullopt, "the resource information failed", 3},
        {"an answer that is not the bonus center's", nullptr,
         std::string(R"({"name":"other","version":9})"), "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The server of the row before is stopped and destroyed before the next one is built.
        server_.reset();
        std::optional<test::TempDir> content;
        if (c.content) {
            content.emplace();
            WriteContent(content->path(), *c.content);
        }
        // The timing is shortened from 30000 ms to 300 ms against a hold of 2000 ms, so in the
        // "timeout" row each of the three sends is given up well before the server lets go.
        Serve(Options(content ? std::optional(content->path()) : std::nullopt, c.fault, 2000ms),
              {kSecond, 300ms, 10000ms});
        ResourcesHelper::ResetForRun();
        engine::Prefs().DeleteKey(prefkeys::PRIZE_CENTER_VERSION);
        // With the flag set and no version stored, nothing is written before the send, as the
        // version test shows. The 3 found below therefore comes from handling the failure and is
        // not left from preparing the request.
        engine::Prefs().SetInt(prefkeys::IS_PRIZE_CENTER_DYNAMIC, 1);
        // Gives the run something to lose: "kept.png" is found below only if the failed answer
        // left the stored information alone.
        engine::Prefs().SetString(ResourcesHelper::RESOURCE_INFO_DATA,
                                  R"({"name":"bonus_center","version":3,"entrance":["kept.png"]})");
        sentBodies.clear();
        // Starts before the request so that a warning logged at any time during it is caught.
        engine::log::Capture capture;
        ResourcesHelper::RequestResources();
        ASSERT_TRUE(WaitLoaded());
        EXPECT_EQ(sentBodies.size(), c.sends);
        // Holds for the last row too. Its record says 9, but as its name is "other" that number is
        // not taken as the player's version.
        EXPECT_EQ(engine::Prefs().GetInt(prefkeys::PRIZE_CENTER_VERSION, 0), 3);
        ASSERT_NE(ResourcesHelper::resourceInfoData(), nullptr);
        if (c.content) {
            // Taken and stored, but its version is not the bonus center's.
            EXPECT_EQ(ResourcesHelper::resourceInfoData()->version, 9);
            continue;
        }
        // Reached by the three fault rows only, because the row with its own content has left
        // through `continue`.
        EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, c.logged));
        EXPECT_EQ(ResourcesHelper::resourceInfoData()->entrance,
                  std::vector<std::string>{"kept.png"});
        // Turns the network away from this row's server before the next round destroys it.
        NetContext::Instance().Configure(NetSettings{});
    }
}

// One answer with a good and a bad part on each level: "five" for a number, 7 among texts, and
// "none" for a list. Each bad field falls back on its own, so the fragment with type 2 still
// arrives although "assets" next to it is dropped.
TEST_F(ResourcesTest, FieldsOfTheWrongKindAreLoggedAndTheRestOfTheAnswerIsTaken) {
    test::TempDir content;
    WriteContent(
        content.path(),
        R"({"name":"bonus_center","version":"five","entrance":["a.png", 7],)"
        R"("resources":{"assets":"none","fragments":[{"name":"P","type":2,"links":[]}]}})");
    Serve(Options(content.path()));
    engine::log::Capture capture;
    ResourcesHelper::RequestResources();
    ASSERT_TRUE(WaitLoaded());
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "field(s) of the wrong kind"));
    const ResourceInfoData* info = ResourcesHelper::resourceInfoData();
    ASSERT_NE(info, nullptr);
    // A version that is no number becomes 0, the default, and not the 3 used when the whole
    // request fails.
    EXPECT_EQ(info->version, 0);
    // A list of the wrong kind counts as missing, which is different from an empty list.
    EXPECT_FALSE(info->resources->assets.has_value());
    ASSERT_TRUE(info->resources->fragments.has_value());
    EXPECT_EQ(info->resources->fragments->front().type, 2);
}

// Needs no server: the look-ups read the text in the store. The data holds a trap for each rule,
// namely two "zh" titles, two groups of type 1, and the types 1, 11 and 21, which share their last
// digit.
TEST_F(ResourcesTest, LookUpsFollowTheirRules) {
    engine::Prefs().SetString(ResourcesHelper::RESOURCE_INFO_DATA, R"({
      "name": "bonus_center", "version": 3,
      "resources": {
        "assets": [{"name": "title", "url": "en.png", "language": "en"},
                   {"name": "title", "url": "zh.png", "language": "zh"},
                   {"name": "title", "url": "zh2.png", "language": "zh"}],
        "fragments": [
          {"name": "Phone", "type": 1, "links": [{"name": "prize_img", "url": "p1.png"}]},
          {"name": "Phone again", "type": 1, "links": [{"name": "bubble_img", "url": "b1.png"}]},
          {"name": "Big phone", "type": 21, "links": [{"name": "fragment_img", "url": "f21.png"}]},
          {"name": "Small phone", "type": 11, "links": [{"name": "fragment_img", "url": "f11.png"}]},
          {"name": "Coins", "type": 10, "links": [{"name": "fragment_img", "url": "f10.png"}]}]}})");
    // The look-ups run while the table is being built, so the stored text has to be set before it.
    // The loop only compares the results.
    struct Case {
        const char* what;
        std::optional<ResourceData> found;
        const char* url;  // nullptr: none
    };
    const Case cases[] = {
        {"asset of a language name", ResourcesHelper::GetAssetsResource("title", "Chinese"),
         "zh.png"},
        {"asset of a two-letter code", ResourcesHelper::GetAssetsResource("title", "zh"), "zh.png"},
        {"asset of another language falls to en",
         ResourcesHelper::GetAssetsResource("title", "Klingon"), "en.png"},
        {"asset not listed", ResourcesHelper::GetAssetsResource("banner", "en"), nullptr},
        {"fragment of the first group", ResourcesHelper::GetFragmentResource(1, "prize_img"),
         "p1.png"},
        {"later groups of a type are not searched",
         ResourcesHelper::GetFragmentResource(1, "bubble_img"), nullptr},
        {"spin puzzle: the highest type of the same last digit",
         ResourcesHelper::GetSpinPuzzleResource(1, "fragment_img"), "f21.png"},
        {"spin puzzle of no match", ResourcesHelper::GetSpinPuzzleResource(3, "fragment_img"),
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.url == nullptr) {
            EXPECT_FALSE(c.found.has_value());
        } else {
            ASSERT_TRUE(c.found.has_value());
            EXPECT_EQ(c.found->url, c.url);
        }
    }
    // Asking for 11 compares last digits, so the types 1, 11 and 21 fit and 21 wins as the
    // highest. The result carries the type and name of the group that was found, not the type that
    // was asked for.
    const auto spin = ResourcesHelper::GetSpinPuzzleResource(11, "fragment_img");
    ASSERT_TRUE(spin);
    EXPECT_EQ(spin->puzzleType, 21);
    EXPECT_EQ(spin->puzzleName, "Big phone");

    engine::log::Capture capture;
    // Changing the text is enough to lose the data, without ResetForRun: an earlier successful
    // read is not handed out in place of a text that no longer parses.
    engine::Prefs().SetString(ResourcesHelper::RESOURCE_INFO_DATA, "{broken");
    EXPECT_EQ(ResourcesHelper::resourceInfoData(), nullptr);
    EXPECT_FALSE(ResourcesHelper::GetFragmentResource(1, "prize_img"));
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "cannot be read"));
}

// Separates two outcomes. Text that is not a JSON object gives no record at all, while an object
// always gives one, and the problem text then names the fields that were left at their defaults.
// That is why a row can have `read` true and a problem as well.
TEST(ResourceInfoReader, AnswersOfTheWrongShapeAreRefusedOrTakenWithDefaults) {
    struct Case {
        const char* text;
        bool read;
        const char* problem;  // part of the problem text; "" for none
    };
    const Case cases[] = {
        {"", false, "not JSON"},
        {"{\"name\":", false, "not JSON"},
        {"[1,2]", false, "not a JSON object"},
        {"\"bonus_center\"", false, "not a JSON object"},
        {"{}", true, ""},
        {R"({"name":"bonus_center","version":4,"entrance":["a.png"]})", true, ""},
        {R"({"version":"4"})", true, "version"},
        {R"({"resources":[]})", true, "resources"},
        {R"({"resources":{"fragments":[{"links":{"name":"x"}}]}})", true, "links"},
        {R"({"entrance":[1,"b.png"]})", true, "entrance[0]"},
    };
    for (const Case& c : cases) {
        std::string problem;
        const auto data = ReadResourceInfoData(c.text, &problem);
        EXPECT_EQ(data.has_value(), c.read) << c.text;
        // The empty text needs its own branch, since searching for "" succeeds in any string and
        // would let an unexpected problem pass.
        if (*c.problem == '\0') {
            EXPECT_TRUE(problem.empty()) << c.text << ": " << problem;
        } else {
            EXPECT_NE(problem.find(c.problem), std::string::npos) << c.text << ": " << problem;
        }
        // Writing and reading again must be stable even for the rows with problems: the bad fields
        // were replaced by defaults on the first read, so the second read finds nothing to report.
        if (data) {
            // What is stored reads back as the same record.
            std::string again;
            const auto reread = ReadResourceInfoData(StoredResourceInfoText(*data), &again);
            ASSERT_TRUE(reread);
            EXPECT_TRUE(again.empty()) << again;
            EXPECT_EQ(StoredResourceInfoText(*reread), StoredResourceInfoText(*data));
        }
    }
}

// A folder may be empty or consist of segments joined by single slashes, with none at either end.
// Dots are fine inside a segment, as in "a.b-c_d/e", but a segment of "." or ".." is refused, and
// so are spaces, '?', '%' and backslashes.
TEST(ContentSettings, HostsAndFolderOfServerJsonAreCheckedLikeTheServersHosts) {
    struct Folder {
        const char* folder;
        bool valid;
    };
    const Folder folders[] = {
        {"", true},          {"wumble", true},   {"wumble/pictures", true},
        {"a.b-c_d/e", true}, {"/wumble", false}, {"wumble/", false},
        {"a//b", false},     {"..", false},      {"a/../b", false},
        {"a/./b", false},    {"a b", false},     {"a?b", false},
        {"a%2fb", false},    {"a\\b", false},
    };
    for (const Folder& c : folders) {
        EXPECT_EQ(IsValidContentFolder(c.folder), c.valid) << c.folder;
    }
    test::TempDir data;
    // The empty old host is a legal value and is taken as it is. The other two break the rules:
    // the host carries a path and a '?', the folder climbs with "..".
    std::ofstream(data.path() / "server.json")
        << R"({"content_host_old":"","content_host":"evil.example/x?","content_folder":"../up"})";
    engine::log::Capture capture;
    const NetSettings settings = LoadNetSettings(data.path());
    EXPECT_EQ(settings.content_host_old, "");
    // A refused value leaves its built-in default in place and does not empty the setting.
    EXPECT_EQ(settings.content_host, NetSettings{}.content_host);
    EXPECT_EQ(settings.content_folder, NetSettings{}.content_folder);
    // One warning for each refused setting, and none for the empty old host.
    EXPECT_EQ(capture.Count(engine::log::Level::Warn), 2u);
}

// The results are the folder names used in the content and not always language codes: "ja" gives
// "jp" and "ko" gives "kr". Empty and unknown languages end at "en".
TEST(ResourceLanguage, NamesAndCodesMapToTheirFolders) {
    struct Case {
        const char* language;
        const char* folder;
    };
    const Case cases[] = {
        {"Chinese", "zh"},
        {"ChineseSimplified", "zh"},
        {"ChineseTraditional", "zh"},
        {"Japanese", "jp"},
        {"ja", "jp"},
        {"Korean", "kr"},
        {"ko", "kr"},
        {"French", "fr"},
        {"Vietnamese", "vi"},
        {"English", "en"},
        {"", "en"},
        {"Swahili", "en"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(GetLanguageName(c.language), c.folder) << c.language;
    }
}

// ---- server time ----------------------------------------------------------------------------

TEST_F(ResourcesTest, ServerTimeDifferenceIsServerMinusDevice) {
    Serve();
    BaseConfigTool& tool = BaseConfigTool::Instance();
    EXPECT_EQ(tool.timeDiff(), 0);
    // Taken before the request, so the loop below can see the server's count rise.
    const std::uint64_t before = server_->RequestCount();
    tool.SyncServerTime();
    // The server reads the clock as it takes the request; the device's clock then falls 100 s
    // behind before the answer is read on the main thread.
    for (int i = 0; i < 20000 && server_->RequestCount() == before; ++i) {
        // Sleeps instead of draining the main queue. Draining could handle the answer before the
        // clock is moved, and the difference would then be 0.
        std::this_thread::sleep_for(1ms);
    }
    // The count may rise a moment before the server has read its clock, so the clock is left alone
    // a little longer.
    std::this_thread::sleep_for(100ms);
    // The step is in milliseconds. If the server answered T, the device now reads T - 100 seconds,
    // and server minus device gives +100.
    clock_->Advance(-100000);
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return tool.timeDiff() != 0; }));
    EXPECT_EQ(tool.timeDiff(), 100);
    // The timestamp is worked out from the current device clock plus the difference, so it keeps
    // moving with the clock after a single sync.
    EXPECT_EQ(tool.ServerTimeTimeStamp(), engine::Clock::Instance().NowUtcSeconds() + 100);
}

TEST_F(ResourcesTest, AServerTimeOutOfRangeOrMissingLeavesTheDifference) {
    // The fault hits every second request: the first is answered properly but with an old time,
    // the second gets status 500. One server thus covers both halves of the test.
    Serve(Options(std::nullopt, "every-2:500"));
    BaseConfigTool& tool = BaseConfigTool::Instance();
    clock_->Set(900000000000);  // 1998: the server answers a time before 2000
    engine::log::Capture capture;
    tool.SyncServerTime();
    // Waits for the warning, because a refused time changes nothing else that could be waited for.
    ASSERT_TRUE(test::DrainMainQueueUntil(
        [&] { return capture.Contains(engine::log::Level::Warn, "out of range"); }));
    tool.SyncServerTime();  // the second request fails
    ASSERT_TRUE(test::DrainMainQueueUntil(
        [&] { return capture.Contains(engine::log::Level::Warn, "server time failed"); }));
    // 0 is the starting value, so neither the refused time nor the failed request has touched it.
    EXPECT_EQ(tool.timeDiff(), 0);
    EXPECT_EQ(tool.ServerTimeTimeStamp(), engine::Clock::Instance().NowUtcSeconds());
}

// ---- the picture loader ---------------------------------------------------------------------

TEST(LruCache, TheLeastRecentlyUsedKeyGoesFirst) {
    // Room for three. After the Get below the order from newest to oldest is a, c, b, so adding d
    // drops b and leaves d, a, c.
    LRUCache<int> cache(3);
    cache.Add("a", 1);
    cache.Add("b", 2);
    cache.Add("c", 3);
    ASSERT_NE(cache.Get("a"), nullptr);   // a is now the most recently used
    EXPECT_TRUE(cache.ContainsKey("b"));  // and asking does not change the order
    cache.Add("d", 4);
    EXPECT_FALSE(cache.ContainsKey("b"));
    EXPECT_EQ(cache.Keys(), (std::list<std::string>{"d", "a", "c"}));
    cache.Add("c", 30);  // a held key takes the new value and moves to the front
    EXPECT_EQ(*cache.Get("c"), 30);
    // Adding a key that is already held replaces its value without pushing another one out.
    EXPECT_EQ(cache.Count(), 3u);
}

// The lengths matter as much as the digests. A SHA-1 block is 64 bytes and the padding needs at
// least 9: 55 bytes just fit into one block, the 56-letter text spills into a second, and a
// million bytes are exactly 15625 blocks, so the padding gets a block of its own.
TEST(Sha1, KnownDigests) {
    struct Case {
        std::string text;
        const char* digest;
    };
    const Case cases[] = {
        {"", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {std::string(1000000, 'a'), "34aa973cd4c4daa4f61eeb2bdbad27316534016f"},
        {std::string(55, 'x'), nullptr},  // the tail exactly fills one block
    };
    for (const Case& c : cases) {
        const std::string hex = Sha1Hex(c.text);
        EXPECT_EQ(hex.size(), 40u);
        EXPECT_EQ(hex.find_first_not_of("0123456789abcdef"), std::string::npos);
        // A row without a digest is checked for its shape only: 40 lower-case hex digits.
        if (c.digest != nullptr) {
            EXPECT_EQ(hex, c.digest) << c.text.size();
        }
    }
    EXPECT_NE(Sha1Hex(std::string(55, 'x')), Sha1Hex(std::string(56, 'x')));
}

TEST_F(ResourcesTest, APictureIsDownloadedOnceAndReadFromTheFileCacheOnTheNextStart) {
    Serve();
    const std::string url = Url();
    ImageLoader& first = ImageLoader::Instance();
    std::vector<std::string> announced;
    // Collects the address of every announcement, for both starts, since it is connected to the
    // event manager and not to a loader.
    struct Listener {
        std::vector<std::string>* seen;
        void On(void*, const ImageLoadedArgs* args) { seen->push_back(args->url); }
    } listener{&announced};
    // Declared after the listener and so destroyed before it.
    EventConnection connection = EventManager::Instance().Connect(
        EventDefine::ImageLoaded, EventHandler::Bind<&Listener::On>(listener));

    // The first ask for a new address returns null even when all goes well; the picture comes from
    // a later ask.
    EXPECT_EQ(first.GetImageOrLoad(url), nullptr);
    const auto* picture = dynamic_cast<const TextureResource*>(LoadAndWait(first, url));
    ASSERT_NE(picture, nullptr);
    EXPECT_EQ(picture->texture->width(), 128);
    // Still 1 although LoadAndWait asked many times: asks during the fetch join it, and later ones
    // are answered from memory.
    EXPECT_EQ(first.DownloadsStarted(), 1u);
    EXPECT_EQ(announced, std::vector<std::string>{url});
    const fs::path file = ImageLoader::CachePath(url, "");
    // The file is named by the SHA-1 of the whole address, which gives a legal file name for any
    // URL. The second argument of CachePath is appended to it and is empty for pictures.
    EXPECT_EQ(file.filename().string(), Sha1Hex(url));
    EXPECT_EQ(file.parent_path(), cache_.path() / "wumble");
    EXPECT_TRUE(fs::is_regular_file(file));
    // The address is also listed in the store, next to the file in the cache folder.
    EXPECT_EQ(UserPrefs::GetCollectionAsList(prefkeys::LOCAL_IMAGE_CACHE),
              std::vector<std::string>{url});

    // Remembered to prove that the second start does not reach the server at all. From the next
    // line on, `first` must not be used.
    const std::uint64_t requests = server_->RequestCount();
    ImageLoader& second = Restart();
    EXPECT_EQ(second.GetImageOrLoad(url), nullptr);  // the file is read in the background
    const auto* again = dynamic_cast<const TextureResource*>(LoadAndWait(second, url));
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->texture->width(), 128);
    EXPECT_EQ(second.DownloadsStarted(), 0u);
    EXPECT_EQ(server_->RequestCount(), requests);
    // A picture read from the file cache is announced just like a downloaded one, so listeners
    // need not know where it came from.
    EXPECT_EQ(announced.size(), 2u);
}

TEST_F(ResourcesTest, CachedFilesExpireSevenDaysAfterTheyWereWritten) {
    Serve();
    const std::string url = Url();
    ASSERT_NE(LoadAndWait(ImageLoader::Instance(), url), nullptr);
    const fs::path file = ImageLoader::CachePath(url, "");
    struct Case {
        std::int64_t movedMs;
        bool kept;
    };
    // The steps add up: 167 hours, then one more, which makes 168 = 7 x 24. A file aged exactly
    // seven days is already expired. The first step also loads the file, so being read does not
    // renew its age.
    const Case cases[] = {{167LL * 3600 * 1000, true},
                          {3600LL * 1000, false}};  // 167 h, then 168 h
    for (const Case& c : cases) {
        clock_->Advance(c.movedMs);
        ImageLoader& loader = Restart();
        (void)loader.GetImageOrLoad(url);
        // Checked straight after the ask, without draining the queue: an expired file is gone by
        // the time the call returns.
        EXPECT_EQ(fs::exists(file), c.kept);
        EXPECT_EQ(loader.DownloadsStarted(), c.kept ? 0u : 1u);
        ASSERT_NE(LoadAndWait(loader, url), nullptr);
    }
    EXPECT_TRUE(fs::exists(file));  // downloaded again
}

TEST_F(ResourcesTest, TheTwentyFirstPictureEvictsTheLeastRecentlyUsed) {
    Serve();
    std::vector<std::string> urls;
    // Three prefixes with five types give 15 addresses, the entrances make 18 and the three titles
    // 21, one more than the loader keeps in memory.
    for (const std::string prefix : {"prize_", "fragment_", "bubble_"}) {
        for (const int type : {1, 2, 3, 4, 10}) {
            urls.push_back(Url("wumble/pictures/" + prefix + std::to_string(type) + ".png"));
        }
    }
    for (int i = 1; i <= 3; ++i) {
        urls.push_back(Url("wumble/pictures/entrance_" + std::to_string(i) + ".png"));
    }
    ASSERT_GE(urls.size(), 18u);
    urls.push_back(Url("wumble/pictures/welfare_title_en.png"));
    urls.push_back(Url("wumble/pictures/welfare_title_fr.png"));
    urls.push_back(Url("wumble/pictures/welfare_title_de.png"));
    urls.resize(21);
    ImageLoader& loader = ImageLoader::Instance();
    // Each picture is awaited before the next is asked for, so the order of use equals the order
    // of the list and urls[0] is the oldest at the end.
    for (std::size_t i = 0; i < 20; ++i) {
        ASSERT_NE(LoadAndWait(loader, urls[i]), nullptr) << urls[i];
    }
    ASSERT_NE(loader.GetImageOrLoad(urls[0]), nullptr);  // the first is used again: [1] is oldest
    ASSERT_NE(LoadAndWait(loader, urls[20]), nullptr);
    // The checks use ContainsKey, which leaves the order of use as it is.
    EXPECT_EQ(loader.MemoryCache().Count(), 20u);
    EXPECT_TRUE(loader.MemoryCache().ContainsKey(urls[0]));
    EXPECT_FALSE(loader.MemoryCache().ContainsKey(urls[1]));
    EXPECT_TRUE(loader.MemoryCache().ContainsKey(urls[20]));
}

TEST_F(ResourcesTest, TwoLoadsOfOneNewUrlStartOneDownload) {
    Serve();
    ImageLoader& loader = ImageLoader::Instance();
    const std::uint64_t before = server_->RequestCount();
    EXPECT_EQ(loader.GetImageOrLoad(Url()), nullptr);
    EXPECT_EQ(loader.GetImageOrLoad(Url()), nullptr);
    // The second ask finds the address already in the list and joins the running fetch.
    EXPECT_EQ(loader.RequestingList().size(), 1u);
    ASSERT_NE(LoadAndWait(loader, Url()), nullptr);
    EXPECT_EQ(loader.DownloadsStarted(), 1u);
    // Counts on the server's side as well, so a second request that the loader failed to count
    // would show.
    EXPECT_EQ(server_->RequestCount(), before + 1);
    EXPECT_TRUE(loader.RequestingList().empty());
}

TEST_F(ResourcesTest, AnOldContentHostIsFetchedFromTheCurrentOne) {
    Serve();
    ImageLoader& loader = ImageLoader::Instance();
    // Only the file name follows the old host. The rewritten address gets the current host and the
    // content folder put in front of it.
    const std::string old = "https://cdn-old.wumble.example/prize_2.png";
    EXPECT_EQ(ImageLoader::RewriteUrl(old), Url("wumble/pictures/prize_2.png"));
    ASSERT_NE(LoadAndWait(loader, old), nullptr);
    // The cache key is the rewritten address, so the old and the new form of an address share one
    // picture.
    EXPECT_TRUE(loader.MemoryCache().ContainsKey(Url("wumble/pictures/prize_2.png")));
}

TEST_F(ResourcesTest, BadAddressesAndPicturesAreLoggedAndLeaveNothingRunning) {
    Serve();
    // `downloads` tells how far an address gets: the first two are refused before any request, the
    // last two reach the server and get a 404.
    struct Case {
        const char* what;
        std::string url;
        const char* logged;
        bool downloads;
    };
    const Case cases[] = {
        {"a .gif address", Url("wumble/pictures/prize_1.gif"), "Could not find requester", false},
        {"not http", "file:///etc/hostname.png", "only http and https", false},
        {"a picture that is not there", Url("wumble/pictures/nothing.png"), "HTTP status 404",
         true},
        {"a video that is not there", Url("wumble/videos/intro.mp4"), "HTTP status 404", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh loader for each row, so that DownloadsStarted counts this row alone.
        ImageLoader& loader = Restart();
        engine::log::Capture capture;
        EXPECT_EQ(loader.GetImageOrLoad(c.url), nullptr);
        // For an address refused at once the list may already be empty and the wait ends
        // immediately. For the 404 rows it ends when the failed request has been cleared away.
        ASSERT_TRUE(test::DrainMainQueueUntil([&] { return loader.RequestingList().empty(); }));
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, c.logged));
        EXPECT_EQ(loader.DownloadsStarted(), c.downloads ? 1u : 0u);
        EXPECT_FALSE(loader.MemoryCache().ContainsKey(c.url));
    }
}

TEST_F(ResourcesTest, ADownloadThatIsNotAPictureIsLoggedAndTriedAgainLater) {
    // Every second answer is garbage, so the test depends on each download making exactly one
    // request: prize_1 takes the first, prize_2 fails on the second and succeeds on the third.
    Serve(Options(std::nullopt, "every-2:garbage"));
    ImageLoader& loader = ImageLoader::Instance();
    // The first request is answered, the second is not a picture, and so on.
    ASSERT_NE(LoadAndWait(loader, Url("wumble/pictures/prize_1.png")), nullptr);
    engine::log::Capture capture;
    // Asked once by hand. LoadAndWait would go on asking and hide the failure behind the next,
    // successful download.
    EXPECT_EQ(loader.GetImageOrLoad(Url("wumble/pictures/prize_2.png")), nullptr);
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return loader.RequestingList().empty(); }));
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "gave no picture"));
    // The failure is not remembered against the address: asking again starts a new download.
    EXPECT_NE(LoadAndWait(loader, Url("wumble/pictures/prize_2.png")), nullptr);
}

TEST_F(ResourcesTest, APictureLargerThanTheLimitIsRefusedBeforeItIsDecoded) {
    test::TempDir content;
    WriteContent(content.path(), "{}");
    // The limit is for one side, not for the area. 4097 x 1 is a tiny picture but still refused,
    // and 4096 x 1, the widest allowed, is accepted.
    const int side = ImageLoader::kMaxPictureSide + 1;
    // Written after WriteContent, which creates the pictures folder, and before Serve.
    ASSERT_TRUE(engine::WritePng(engine::Bitmap(side, 1, engine::Pixel{1, 2, 3, 255}),
                                 (content.path() / "pictures" / "wide.png").string()));
    ASSERT_TRUE(engine::WritePng(engine::Bitmap(side - 1, 1, engine::Pixel{1, 2, 3, 255}),
                                 (content.path() / "pictures" / "widest.png").string()));
    Serve(Options(content.path()));
    ImageLoader& loader = ImageLoader::Instance();
    engine::log::Capture capture;
    EXPECT_EQ(loader.GetImageOrLoad(Url("wumble/pictures/wide.png")), nullptr);
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return loader.RequestingList().empty(); }));
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "larger than 4096 on a side"));
    EXPECT_FALSE(loader.MemoryCache().ContainsKey(Url("wumble/pictures/wide.png")));
    EXPECT_NE(LoadAndWait(loader, Url("wumble/pictures/widest.png")), nullptr);
}

TEST_F(ResourcesTest, AnUnreadableCachedFileIsReplacedByTheNextDownload) {
    Serve();
    const std::string url = Url();
    ASSERT_NE(LoadAndWait(ImageLoader::Instance(), url), nullptr);
    const fs::path file = ImageLoader::CachePath(url, "");
    // Spoils the file but leaves the address in the stored list, so the next start still tries the
    // file first.
    std::ofstream(file, std::ios::trunc) << "not a picture";
    ImageLoader& loader = Restart();
    engine::log::Capture capture;
    ASSERT_NE(LoadAndWait(loader, url), nullptr);
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "cannot read preloaded image"));
    // One download although the first attempt went to the file: the failed read falls back to the
    // network by itself.
    EXPECT_EQ(loader.DownloadsStarted(), 1u);
    ImageLoader& next = Restart();
    ASSERT_NE(LoadAndWait(next, url), nullptr);
    // No download on the third start proves that the good picture was written over the spoiled
    // file.
    EXPECT_EQ(next.DownloadsStarted(), 0u);
}

TEST_F(ResourcesTest, AFolderInTheCacheFilesPlaceKeepsThePictureInMemoryOnly) {
    Serve();
    const std::string url = Url("wumble/pictures/bubble_3.png");
    const fs::path file = ImageLoader::CachePath(url, "");
    // The folder is not empty, so a plain remove of the path fails and the loader cannot clear the
    // place for its file.
    fs::create_directories(file / "inside");
    // Claims that the address is cached, which sends the loader to the path first. The read fails,
    // the download follows, and then the folder stands in the way of writing.
    UserPrefs::SetCollection(prefkeys::LOCAL_IMAGE_CACHE, std::vector<std::string>{url});
    ImageLoader& loader = ImageLoader::Instance();
    engine::log::Capture capture;
    ASSERT_NE(LoadAndWait(loader, url), nullptr);
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "cannot read preloaded image"));
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "is not a file"));
    EXPECT_EQ(loader.DownloadsStarted(), 1u);
    // An address without a usable file is taken off the list, so the list does not promise a
    // picture that is not there.
    EXPECT_TRUE(UserPrefs::GetCollectionAsList(prefkeys::LOCAL_IMAGE_CACHE).empty());
    EXPECT_TRUE(fs::is_directory(file / "inside"));
}

TEST_F(ResourcesTest, ACachedVideoIsAnnouncedAsALocalFileAndScreenImagesIgnoreIt) {
    Serve();
    const std::string url = Url("wumble/videos/intro.mp4");
    // Videos keep their extension on the cached file, unlike pictures.
    const fs::path file = ImageLoader::CachePath(url, ".mp4");
    EXPECT_EQ(file.filename().string(), Sha1Hex(url) + ".mp4");
    fs::create_directories(file.parent_path());
    // Any bytes will do, because a video is passed on as a file path and its content is not
    // decoded here. Together with the list entry below this looks like an earlier finished
    // download.
    std::ofstream(file) << "video bytes";
    UserPrefs::SetCollection(prefkeys::LOCAL_IMAGE_CACHE, std::vector<std::string>{url});
    const VideoResource* announced = nullptr;
    // A video arrives in `video` with `resource` null, so a listener that only looks at
    // `resource`, such as one that shows pictures, has nothing to act on.
    struct Listener {
        const VideoResource** seen;
        void On(void*, const ImageLoadedArgs* args) {
            EXPECT_EQ(args->resource, nullptr);
            *seen = args->video;
        }
    } listener{&announced};
    EventConnection connection = EventManager::Instance().Connect(
        EventDefine::ImageLoaded, EventHandler::Bind<&Listener::On>(listener));
    ImageLoader& loader = ImageLoader::Instance();
    const auto* video = dynamic_cast<const VideoResource*>(LoadAndWait(loader, url));
    ASSERT_NE(video, nullptr);
    // The same object and not just an equal one: the event hands out the resource that the loader
    // holds.
    EXPECT_EQ(announced, video);
    EXPECT_TRUE(video->isLocal);
    EXPECT_EQ(video->VideoUrl(), file.string());
    EXPECT_EQ(loader.DownloadsStarted(), 0u);
}

TEST_F(ResourcesTest, AddressesTheListCannotHoldStayInMemoryOnly) {
    Serve();
    const std::string listed = Url("wumble/pictures/prize_3.png");
    // Still ends in .png and names a real picture, as the part from '#' on is not sent to the
    // server. The comma makes it an address that the stored list cannot hold.
    const std::string odd = Url("wumble/pictures/prize_4.png") + "#x,y.png";
    ImageLoader& loader = ImageLoader::Instance();
    ASSERT_NE(LoadAndWait(loader, listed), nullptr);
    ASSERT_NE(LoadAndWait(loader, odd), nullptr);
    EXPECT_EQ(UserPrefs::GetCollectionAsList(prefkeys::LOCAL_IMAGE_CACHE),
              std::vector<std::string>{listed});
    // No list entry means no file either, so nothing is left in the cache folder that a later
    // start would not know about.
    EXPECT_FALSE(fs::exists(ImageLoader::CachePath(odd, "")));
}

// ---- the screen image -----------------------------------------------------------------------

TEST_F(ResourcesTest, ImageHookShowsTheDefaultUntilItsPictureArrivesThenKeepsItsWidth) {
    Serve();
    engine::GameObject& object = engine::Scene::Current()->CreateObject("PrizeImage");
    // The picture is 320 x 96, of other proportions than this rectangle, so each layout gives a
    // size of its own.
    object.transform().size({200, 50});
    auto& image = object.AddComponent<engine::Image>();
    auto& hook = object.AddComponent<ImageHook>();
    // Kept in a shared pointer so the checks can compare by identity: `bitmap == fallback` means
    // the default itself is shown, not a picture that looks like it.
    auto fallback = std::make_shared<const engine::Bitmap>(4, 4, engine::Pixel{9, 9, 9, 255});
    hook.defaultSprite = engine::Sprite::Whole(fallback, "default");
    hook.type = ImageHook::Type::FixedWidth;
    // The default sprite is expected right after this, before any address is given to the hook.
    engine::Scene::Current()->RunStarts();
    ASSERT_TRUE(image.sprite());
    EXPECT_EQ(image.sprite()->bitmap, fallback);

    hook.LoadImage(Url("wumble/pictures/welfare_title_en.png"));
    // The load is still running, and until it ends the default stays on screen instead of an empty
    // image.
    EXPECT_EQ(image.sprite()->bitmap, fallback);
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return image.sprite()->bitmap != fallback; }));
    EXPECT_EQ(image.sprite()->bitmap->width(), 320);
    EXPECT_FLOAT_EQ(object.transform().size().x, 200.0f);
    // The width stays 200 and the height follows the picture: 200 / (320 / 96) = 60.
    EXPECT_FLOAT_EQ(object.transform().size().y, 200.0f / (320.0f / 96.0f));

    // The other layouts, from the same 200 x 50 rectangle.
    const auto* title = dynamic_cast<const TextureResource*>(
        ImageLoader::Instance().GetImageOrLoad(Url("wumble/pictures/welfare_title_en.png")));
    // Already in memory from the load above, so this single ask is enough. The pointer belongs to
    // the loader.
    ASSERT_NE(title, nullptr);
    struct Layout {
        ImageHook::Type type;
        float width;
        float height;
    };
    // FixedHeight keeps 50 and takes 320 / 96 x 50, about 166.7, as its width. NoConstraint leaves
    // the rectangle as it was.
    const Layout layouts[] = {
        {ImageHook::Type::FixedHeight, 320.0f / 96.0f * 50.0f, 50.0f},
        {ImageHook::Type::NoConstraint, 200.0f, 50.0f},
    };
    for (const Layout& layout : layouts) {
        // Set back before each layout, since the one before has resized it.
        object.transform().size({200, 50});
        hook.type = layout.type;
        hook.SetResource(*title);
        EXPECT_FLOAT_EQ(object.transform().size().x, layout.width);
        EXPECT_FLOAT_EQ(object.transform().size().y, layout.height);
    }

    // A picture for another address leaves it alone.
    (void)ImageLoader::Instance().GetImageOrLoad(Url("wumble/pictures/prize_1.png"));
    // This picture is 128 wide. The hook hears of it like any other, so a width of still 320 shows
    // that it compares the address with its own.
    ASSERT_NE(LoadAndWait(ImageLoader::Instance(), Url("wumble/pictures/prize_1.png")), nullptr);
    EXPECT_EQ(image.sprite()->bitmap->width(), 320);
    // Returns to the default at once, without waiting for the queue.
    hook.ResetImage();
    EXPECT_EQ(image.sprite()->bitmap, fallback);
}

TEST_F(ResourcesTest, AnAnswerPreloadsItsPicturesInItsOrder) {
    Serve();
    engine::log::Capture capture;
    ResourcesHelper::RequestResources();
    ASSERT_TRUE(WaitLoaded());
    ImageLoader& loader = ImageLoader::Instance();
    // The entrance pictures and the welfare title of the system language ("en") at once.
    ASSERT_TRUE(test::DrainMainQueueUntil([&] { return loader.DownloadsStarted() == 4u; }));
    // Depending on timing the picture may have arrived or still be on its way, so either place is
    // accepted.
    EXPECT_TRUE(loader.MemoryCache().ContainsKey(Url("wumble/pictures/entrance_1.png")) ||
                loader.RequestingList().contains(Url("wumble/pictures/entrance_1.png")));
    // Neither a title of another language nor a prize picture may be among the running fetches at
    // this point.
    EXPECT_FALSE(loader.RequestingList().contains(Url("wumble/pictures/welfare_title_fr.png")));
    EXPECT_FALSE(loader.RequestingList().contains(Url("wumble/pictures/prize_1.png")));
}

}  // namespace
}  // namespace wumble
