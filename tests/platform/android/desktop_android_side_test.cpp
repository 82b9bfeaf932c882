#include "platform/android/desktop_android_side.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <optional>
#include <sstream>

#include "engine/core/random.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/prefs/sqlite_pref_store.hpp"
#include "tests/support/store_file.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform {
namespace {

namespace fs = std::filesystem;
using ::testing::ElementsAre;

// An absent name answers nullopt, which keeps an unset variable distinct from one set to empty
// text.
engine::paths::EnvLookup Env(std::map<std::string, std::string> values) {
    return [values = std::move(values)](std::string_view name) -> std::optional<std::string> {
        auto it = values.find(std::string(name));
        if (it == values.end()) {
            return std::nullopt;
        }
        return it->second;
    };
}

// Keeps just the permission bits, so the result compares directly with values such as 0600. If
// stat fails, the expectation reports it and the mode reads as 0.
unsigned Mode(const fs::path& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_mode & 0777u;
}

// Binary mode keeps line ends and odd bytes as they are on disk. A missing file reads as empty
// text, so callers compare the content and do not rely on an error.
std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class DesktopAndroidSideTest : public ::testing::Test {
  protected:
    void SetUp() override {
        temp_.emplace("wumble-android");
        ASSERT_TRUE(temp_->Ok());
        root = temp_->path();
        // The folder is named but not created, which leaves its creation and permissions to the
        // side under test.
        dataDir = root / "data";
        engine::Random::Instance().Seed(42);
    }
    void TearDown() override {
        temp_.reset();
        // Puts the shared generator at a fixed seed again, so that later tests do not depend on
        // what was drawn here.
        engine::Random::Instance().Seed(0x5eed);
    }

    DesktopAndroidSettings Settings(std::map<std::string, std::string> env = {}) {
        DesktopAndroidSettings settings;
        settings.dataDir = dataDir;
        settings.env = Env(std::move(env));
        return settings;
    }

    fs::path root;
    fs::path dataDir;

  private:
    std::optional<wumble::test::TempDir> temp_;
};

// Whether the store file of `folder` holds `key` now, read by a connection of its own as the
// next start would read it.
bool InStoreFile(const fs::path& folder, const char* key) {
    return wumble::test::StoreFileValue(folder, key).has_value();
}

// The encoding after "." and the variant after "@" are dropped. A part counts only when it is two
// letters, and its case is corrected, so "fr_ca" gives "CA". In "zh_Hans_CN" what follows the
// first underscore is no such code, and the country stays empty.
TEST(DesktopLocale, ParsesLanguageAndCountry) {
    struct Case {
        const char* name;
        const char* language;
        const char* country;
    };
    const Case cases[] = {
        {"en_US.UTF-8", "en", "US"},
        {"de_DE@euro", "de", "DE"},
        {"fr_ca", "fr", "CA"},
        {"ja", "ja", ""},
        {"C", "", ""},
        {"POSIX", "", ""},
        {"C.UTF-8", "", ""},
        {"", "", ""},
        {"zh_Hans_CN.UTF-8", "zh", ""},
        {"e1_U2", "", ""},
        {"pt_BR", "pt", "BR"},
    };
    for (const Case& c : cases) {
        const auto parts = DesktopAndroidSide::ParseLocale(c.name);
        EXPECT_EQ(parts.language, c.language) << c.name;
        EXPECT_EQ(parts.country, c.country) << c.name;
    }
}

// A usable setting wins, then LC_ALL, then LANG, then "US". An empty LC_ALL counts as unset, so
// LANG decides. A setting such as "Japan" or "j1" is skipped as if none were given: with pt_BR as
// the locale the answer is "BR".
TEST_F(DesktopAndroidSideTest, CountryComesFromTheSettingThenTheLocaleThenUs) {
    struct Case {
        std::optional<std::string> setting;
        std::map<std::string, std::string> env;
        const char* expected;
    };
    const Case cases[] = {
        {"jp", {{"LANG", "de_DE.UTF-8"}}, "JP"},
        {std::nullopt, {{"LC_ALL", "fr_FR.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, "FR"},
        {std::nullopt, {{"LC_ALL", ""}, {"LANG", "de_DE.UTF-8"}}, "DE"},
        {std::nullopt, {{"LANG", "C.UTF-8"}}, "US"},
        {std::nullopt, {}, "US"},
        {"Japan", {{"LANG", "pt_BR"}}, "BR"},  // not a code: the setting is ignored
        {"j1", {}, "US"},
    };
    for (const Case& c : cases) {
        DesktopAndroidSettings settings = Settings(c.env);
        settings.country = c.setting;
        DesktopAndroidSide side(settings);
        EXPECT_EQ(side.getCountryCode(), c.expected) << c.setting.value_or("(none)");
    }
}

// The country setting must not show through the locale query, which answers "CA" here in spite of
// "JP". Without a locale that query stays empty, where getCountryCode would fall back to "US"; the
// language falls back to "en".
TEST_F(DesktopAndroidSideTest, LocaleQueriesAnswerTheLocaleOnly) {
    DesktopAndroidSettings settings = Settings({{"LANG", "fr_CA.UTF-8"}});
    settings.country = "JP";
    DesktopAndroidSide side(settings);
    EXPECT_EQ(side.getLocaleCountry().value, "CA");
    EXPECT_EQ(side.getSystemLanguage(), "fr");
    EXPECT_EQ(side.getNetworkOperator().value, "");
    EXPECT_EQ(side.getPackageTimes().value, PackageTimes{});

    DesktopAndroidSettings withLanguage = Settings({{"LANG", "fr_CA.UTF-8"}});
    withLanguage.language = "JA";
    EXPECT_EQ(DesktopAndroidSide(withLanguage).getSystemLanguage(), "ja") << "the setting first";
    withLanguage.language = "japanese";
    EXPECT_EQ(DesktopAndroidSide(withLanguage).getSystemLanguage(), "fr") << "not a code: ignored";

    DesktopAndroidSide plain(Settings());
    EXPECT_EQ(plain.getLocaleCountry().value, "");
    EXPECT_EQ(plain.getSystemLanguage(), "en");
}

TEST_F(DesktopAndroidSideTest, TheDeviceIdIsMadeOnceAndKeptPrivately) {
    std::string first;
    {
        DesktopAndroidSide side(Settings());
        first = side.getAvailableDeviceInfo();
        EXPECT_EQ(side.getAvailableDeviceInfo(), first);
    }
    ASSERT_EQ(first.size(), 32u);
    EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos);
    const fs::path file = dataDir / "device_id";
    // The file holds the id and a line end, 33 bytes in all, readable by its owner alone.
    EXPECT_EQ(ReadFile(file), first + "\n");
    EXPECT_EQ(Mode(file), 0600u);
    EXPECT_EQ(Mode(dataDir), 0700u);

    engine::Random::Instance().Seed(7);
    DesktopAndroidSide later(Settings());
    EXPECT_EQ(later.getAvailableDeviceInfo(), first) << "read back, not made again";
}

TEST_F(DesktopAndroidSideTest, TheDeviceIdOwesNothingToTheRandomSeed) {
    // Each call gets a folder of its own; in a shared one the second side would read back the
    // first one's id and the comparison would prove nothing.
    auto idFor = [this](std::uint64_t seed, const char* folder) {
        engine::Random::Instance().Seed(seed);
        DesktopAndroidSettings settings = Settings();
        settings.dataDir = root / folder;
        return DesktopAndroidSide(settings).getAvailableDeviceInfo();
    };
    // Two installs started with one seed (given, or read from a log) get different tokens.
    const std::string a = idFor(1, "a");
    const std::string b = idFor(1, "b");
    EXPECT_EQ(a.size(), 32u);
    EXPECT_NE(a, b);

    // Making an id draws nothing from the game's generator: a seeded run plays the same.
    engine::Random::Instance().Seed(9);
    const std::uint64_t expected = engine::Random::Instance().Next();
    engine::Random::Instance().Seed(9);
    (void)idFor(9, "c");
    // idFor seeds with 9 itself, so the generator stands before its first draw unless making the
    // id took one; a single draw would make this number differ from `expected`.
    EXPECT_EQ(engine::Random::Instance().Next(), expected);
}

TEST_F(DesktopAndroidSideTest, AnEntryThatIsNoRegularIdFileIsNeverReadAndIsKeptAside) {
    struct Case {
        const char* what;
        // Returns void because ASSERT_EQ can be used only in such a function; a failed assertion
        // leaves the maker, not the whole test.
        std::function<void(const fs::path&)> make;
        fs::file_type asideType;
    };
    // Reading a FIFO without a writer would block, and /dev/zero has no end. The large file is
    // made of letters an id may contain, so it is its length that rules it out.
    const Case cases[] = {
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, fs::file_type::directory},
        {"a FIFO", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         fs::file_type::fifo},
        {"a link to /dev/zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); },
         fs::file_type::symlink},
        {"a file far larger than an id",
         [](const fs::path& p) { std::ofstream(p) << std::string(64 * 1024, 'a'); },
         fs::file_type::regular},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from an empty folder keeps the entry set aside by one case from being mistaken
        // for that of the next.
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        c.make(dataDir / "device_id");
        engine::log::Capture capture;
        DesktopAndroidSide side(Settings());
        const std::string id = side.getAvailableDeviceInfo();
        EXPECT_EQ(id.size(), 32u);
        // symlink_status does not follow links, so this checks that the link itself was moved
        // aside, not its target.
        EXPECT_EQ(fs::symlink_status(dataDir / "device_id.corrupt").type(), c.asideType);
        // The same check without following links: the new id must be in a file of its own, not
        // written through a leftover link.
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dataDir / "device_id")));
        EXPECT_EQ(ReadFile(dataDir / "device_id"), id + "\n");
        EXPECT_EQ(capture.Count(engine::log::Level::Warn), 1u);
        EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "kept as"));
    }
}

// An id need not be 32 hex digits: letters, digits, "-" and "_" are accepted, and the line end is
// stripped, also in its two-byte form.
TEST_F(DesktopAndroidSideTest, AnIdWrittenByHandIsUsedAsItIs) {
    fs::create_directories(dataDir);
    std::ofstream(dataDir / "device_id") << "tester-7_A\r\n";
    DesktopAndroidSide side(Settings());
    EXPECT_EQ(side.getAvailableDeviceInfo(), "tester-7_A");
}

TEST_F(DesktopAndroidSideTest, AnUnusableIdFileIsKeptAsideAndReplaced) {
    const char* unusable[] = {"", "\n", "has space", "semi;colon", "\xff\xfe"};
    for (const char* text : unusable) {
        SCOPED_TRACE(text);
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        std::ofstream(dataDir / "device_id", std::ios::binary) << text;
        engine::log::Capture capture;
        DesktopAndroidSide side(Settings());
        const std::string id = side.getAvailableDeviceInfo();
        EXPECT_EQ(id.size(), 32u);
        // The old content must survive byte for byte, even where it is not text, so that it can
        // still be looked at.
        EXPECT_EQ(ReadFile(dataDir / "device_id.corrupt"), text);
        EXPECT_EQ(ReadFile(dataDir / "device_id"), id + "\n");
        EXPECT_EQ(capture.Count(engine::log::Level::Warn), 1u);
    }
}

TEST_F(DesktopAndroidSideTest, WithoutAUsableFolderTheIdLastsForTheRun) {
    // A plain file in the parent's place makes the folder impossible to create whatever rights the
    // test runs with, which permission bits would not ensure.
    std::ofstream(root / "file") << "x";
    DesktopAndroidSettings settings = Settings();
    settings.dataDir = root / "file" / "data";
    engine::log::Capture capture;
    DesktopAndroidSide side(settings);
    const std::string id = side.getAvailableDeviceInfo();
    EXPECT_EQ(id.size(), 32u);
    EXPECT_EQ(side.getAvailableDeviceInfo(), id) << "stable for the run";
    // One error for two queries: the second is answered from memory and does not try the disk
    // again in a way that logs.
    EXPECT_EQ(capture.Count(engine::log::Level::Error), 1u);
}

TEST_F(DesktopAndroidSideTest, EventsAreAppendedAsJsonLinesAndKeptForTheConsole) {
    DesktopAndroidSide side(Settings());
    side.firebaseRecord("Launch");
    // "2" is text and must stay quoted in the line, while 0.5f is written as a number.
    side.firebaseRecord("Levelup_Show", {{"level", "2"}, {"cash", 0.5f}});
    side.adjustTrackEvent("ab12cd");
    side.adjustTrackAdRevenue(0.002, "sim", "unit");

    const fs::path file = dataDir / "analytics.jsonl";
    EXPECT_EQ(
        ReadFile(file),
        R"({"kind":"analytics","name":"Launch","params":{}})"
        "\n"
        R"({"kind":"analytics","name":"Levelup_Show","params":{"level":"2","cash":0.5}})"
        "\n"
        R"({"kind":"attribution","name":"ab12cd","params":{}})"
        "\n"
        R"({"kind":"revenue","name":"ad_revenue","params":{"revenue":0.002,"network":"sim","adUnit":"unit"}})"
        "\n");
    EXPECT_EQ(Mode(file), 0600u);

    // Taking the events empties the list in memory; the lines in the file stay, as the check after
    // the second side shows.
    const auto events = side.TakeEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].name, "Launch");
    EXPECT_TRUE(side.TakeEvents().empty());

    DesktopAndroidSide again(Settings());
    again.firebaseRecord("Second");
    EXPECT_NE(ReadFile(file).find(R"("name":"Launch")"), std::string::npos)
        << "appended, not replaced";
    EXPECT_NE(ReadFile(file).find(R"("name":"Second")"), std::string::npos);
}

TEST_F(DesktopAndroidSideTest, AFailedAppendIsLoggedOnceAndEventsStayInMemory) {
    std::ofstream(root / "file") << "x";
    DesktopAndroidSettings settings = Settings();
    settings.dataDir = root / "file" / "data";
    DesktopAndroidSide side(settings);
    // Begins after the side is constructed, so the count covers just the two failed appends.
    engine::log::Capture capture;
    side.firebaseRecord("A");
    side.firebaseRecord("B");
    EXPECT_EQ(capture.Count(engine::log::Level::Error), 1u);
    EXPECT_EQ(side.TakeEvents().size(), 2u);
}

TEST_F(DesktopAndroidSideTest, AnEventFileThatIsNoRegularFileNeitherHoldsUpNorTakesEvents) {
    // A FIFO without a reader (opening it for writing would wait for one) and a folder.
    const std::function<void(const fs::path&)> makers[] = {
        [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
        [](const fs::path& p) { fs::create_directory(p); },
    };
    // Both kinds must behave alike: the first event logs the single error, the second adds none,
    // and both remain available to the console.
    for (const auto& make : makers) {
        fs::remove_all(dataDir);
        fs::create_directories(dataDir);
        make(dataDir / "analytics.jsonl");
        DesktopAndroidSide side(Settings());
        engine::log::Capture capture;
        side.firebaseRecord("A");
        side.firebaseRecord("B");
        EXPECT_EQ(capture.Count(engine::log::Level::Error), 1u);
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "kept in memory only"));
        EXPECT_EQ(side.TakeEvents().size(), 2u);
    }
}

TEST_F(DesktopAndroidSideTest, ToastsGoToTheGamesSink) {
    DesktopAndroidSide side(Settings());
    std::vector<std::string> shown;
    side.SetToastSink([&](std::string_view text) { shown.emplace_back(text); });
    side.ShowToast("Saved");
    EXPECT_THAT(shown, ElementsAre("Saved"));
    // On the desktop the request is counted, which lets a test see it without a store page.
    side.JumpToGPStore();
    EXPECT_EQ(side.storePageRequests(), 1);
}

// An event line tells the outside what the game did: what the game stored before it, held
// back by the frame's group, reaches the file first.
TEST_F(DesktopAndroidSideTest, AnEventLineFollowsWhatTheGameStoredBeforeIt) {
    const fs::path storeFolder = root / "store";
    // Replaces the process-wide store for this test and keeps the old one to put back at the end.
    auto previous = engine::SetPrefStore(engine::SqlitePrefStore::Open(storeFolder));
    DesktopAndroidSide side(Settings());
    {
        // Writes are held back while this group lives. The inner block ends it before the store is
        // swapped out again.
        const engine::PrefGroup frame(engine::Prefs());
        engine::Prefs().SetInt("coins", 700);
        EXPECT_FALSE(InStoreFile(storeFolder, "coins")) << "held back by the frame";
        side.firebaseRecord("Buy");
        // Checked while the group is still open, so it was recording the event, not the end of the
        // group, that brought the value to disk.
        EXPECT_TRUE(InStoreFile(storeFolder, "coins")) << "stored before the line reported it";
        EXPECT_NE(ReadFile(dataDir / "analytics.jsonl").find("Buy"), std::string::npos);
    }
    engine::SetPrefStore(std::move(previous));
}

}  // namespace
}  // namespace platform
