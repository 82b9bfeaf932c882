/*
 * Checks which addresses may be opened, how the desktop browser hands them on, and how the
 * settings file replaces the built-in links. Headless runs are judged by the log alone; windowed
 * ones search a PATH set for the test, where a small script takes the place of xdg-open. That
 * script runs on its own after Open returns, so its result is waited for. A fake browser, which
 * keeps a list of what it was handed, is tested last.
 */
#include "platform/browser/system_browser.hpp"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/log/log.hpp"
#include "tests/support/temp_dir.hpp"

namespace platform {
namespace {

TEST(OpenableAddress, OnlyHttpHttpsAndMailtoAddressesOfPrintableTextOpen) {
    struct Case {
        std::string url;
        bool openable;
    };
    // The scheme is matched in either case, but something must follow it. The text with a NUL is
    // given its length of 24, 23 characters and the NUL, because a plain conversion would stop
    // before the NUL and leave an address that opens. The last one exceeds the limit by those same
    // 23 characters.
    const Case cases[] = {
        {"https://wumble.example/legal/privacy", true},
        {"http://127.0.0.1:8080/feedback?from=settings", true},
        {"HTTPS://WUMBLE.EXAMPLE/", true},
        {"mailto:support@wumble.example", true},
        {"", false},
        {"https://", false},
        {"mailto:", false},
        {"file:///etc/passwd", false},
        {"/etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {"ftp://wumble.example/", false},
        {"https://wumble.example/a b", false},
        {"https://wumble.example/\nforged log line", false},
        {std::string("https://wumble.example/\0x", 24), false},
        {"https://wumble.example/caf\xc3\xa9", false},
        {"https://wumble.example/" + std::string(kMaxAddressLength, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(IsOpenableAddress(c.url), c.openable);
    }
}

TEST(DesktopBrowser, AHeadlessRunLogsTheAddressAndRefusesWhatCannotOpen) {
    DesktopBrowser browser(false);
    engine::log::Capture capture;
    // A headless run reports success for an address it merely logs, so callers see the same result
    // as with a window.
    EXPECT_TRUE(browser.Open("https://wumble.example/legal/terms"));
    EXPECT_FALSE(browser.Open("file:///etc/passwd"));
    EXPECT_FALSE(browser.Open("https://wumble.example/\nforged"));
    const auto entries = capture.Entries();
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_EQ(entries[0].level, engine::log::Level::Info);
    EXPECT_EQ(entries[0].message,
              "browser (headless, not opened): https://wumble.example/legal/terms");
    EXPECT_EQ(entries[1].level, engine::log::Level::Warn);
    EXPECT_EQ(
        entries[1].message,
        "browser: refused \"file:///etc/passwd\": only http, https and mailto addresses open");
    // A line break never reaches the log as one.
    EXPECT_EQ(entries[2].message.find('\n'), std::string::npos);
}

// PATH set for one test and put back after it.
class ScopedPath {
  public:
    explicit ScopedPath(const std::string& value) {
        const char* old = std::getenv("PATH");
        // An unset PATH and an empty one are different states, and the destructor has to restore
        // the right one.
        had_ = old != nullptr;
        // Copied into a string because the pointer from getenv may no longer hold the old value
        // once setenv has run.
        old_ = had_ ? old : "";
        ::setenv("PATH", value.c_str(), 1);
    }
    ~ScopedPath() {
        if (had_) {
            ::setenv("PATH", old_.c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }
    // A copy would put PATH back a second time, at the wrong moment.
    ScopedPath(const ScopedPath&) = delete;
    ScopedPath& operator=(const ScopedPath&) = delete;

  private:
    bool had_ = false;
    std::string old_;
};

// With a window the address goes to the first xdg-open along PATH as its only argument. The
// stand-in names mv by its path: its PATH holds only the stand-in's folder.
TEST(DesktopBrowser, AWindowedRunHandsTheAddressToXdgOpenAsOneArgument) {
    wumble::test::TempDir dir;
    const auto bin = dir.path() / "bin";
    std::filesystem::create_directories(bin);
    const auto seen = dir.path() / "seen";
    {
        // The block closes the script before it is run; a file still open for writing can be
        // neither complete nor, on Linux, executable.
        std::ofstream script(bin / "xdg-open");
        // The script writes to a ".part" file and then renames it, so the loop below finds either
        // no file or the whole text.
        script << "#!/bin/sh\nprintf '%s|%s' \"$#\" \"$1\" > '" << seen.string() << ".part'\n"
               << "/bin/mv '" << seen.string() << ".part' '" << seen.string() << "'\n";
    }
    std::filesystem::permissions(bin / "xdg-open", std::filesystem::perms::owner_all);
    // A shell would split this at "&" and ";" and run "$(id)"; it arrives unchanged only if no
    // shell interprets it on the way.
    const std::string url = "https://wumble.example/legal/privacy?a=1&b=$(id);x";
    {
        // The first folder does not exist, so the search has to go on to the second.
        const ScopedPath path(dir.path().string() + "/missing:" + bin.string());
        DesktopBrowser browser(true);
        engine::log::Capture capture;
        ASSERT_TRUE(browser.Open(url));
        EXPECT_EQ(capture.Entries().back().message, "browser: opened " + url);
    }
    // The handler runs detached: wait for what it wrote.
    std::string text;
    // Waits up to 500 times 10 ms, about 5 s, and opens the file anew in each round, because it
    // may not exist yet in the earlier ones.
    for (int i = 0; i < 500 && text.empty(); ++i) {
        std::ifstream in(seen);
        std::getline(in, text);
        if (text.empty()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    EXPECT_EQ(text, "1|" + url);
}

TEST(DesktopBrowser, AWindowedRunWithoutXdgOpenSaysSo) {
    wumble::test::TempDir dir;
    // PATH names a folder with nothing in it, so the search finds no xdg-open even on a machine
    // that has one.
    const ScopedPath path(dir.path().string());
    DesktopBrowser browser(true);
    engine::log::Capture capture;
    EXPECT_FALSE(browser.Open("https://wumble.example/feedback"));
    ASSERT_FALSE(capture.Entries().empty());
    EXPECT_EQ(capture.Entries().back().message,
              "browser: xdg-open could not be started for https://wumble.example/feedback");
}

// Each link is replaced on its own, and one left out or refused keeps its default. A missing file
// is normal and logs nothing, while unusable content must leave a message.
TEST(BrowserLinks, TheSettingsFileOverridesEachAddressThatCanOpen) {
    wumble::test::TempDir dir;
    const auto file = dir.path() / kBrowserLinksFile;
    const BrowserLinks defaults;
    struct Case {
        const char* text;  // nullptr: no file
        BrowserLinks expected;
        bool warns;
    };
    const Case cases[] = {
        {nullptr, defaults, false},
        {R"({"privacy_policy":"https://a.example/p","user_agreement":"http://a.example/t",
             "feedback":"mailto:help@a.example"})",
         {"https://a.example/p", "http://a.example/t", "mailto:help@a.example"},
         false},
        {R"({"feedback":"https://a.example/f"})",
         {defaults.privacyPolicy, defaults.userAgreement, "https://a.example/f"},
         false},
        {R"({"privacy_policy":"file:///etc/passwd","feedback":7})", defaults, true},
        {"not json", defaults, true},
        {"[1,2]", defaults, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text == nullptr ? "no file" : c.text);
        // Removing the file first is what makes the case without text run without a file, whatever
        // its position in the list.
        std::filesystem::remove(file);
        if (c.text != nullptr) {
            std::ofstream(file) << c.text;
        }
        engine::log::Capture capture;
        const BrowserLinks links = ReadBrowserLinks(file);
        EXPECT_EQ(links.privacyPolicy, c.expected.privacyPolicy);
        EXPECT_EQ(links.userAgreement, c.expected.userAgreement);
        EXPECT_EQ(links.feedback, c.expected.feedback);
        EXPECT_EQ(!capture.Entries().empty(), c.warns);
    }
    // A folder in the file's place is refused without reading.
    std::filesystem::remove(file);
    std::filesystem::create_directory(file);
    engine::log::Capture capture;
    EXPECT_EQ(ReadBrowserLinks(file).privacyPolicy, defaults.privacyPolicy);
    EXPECT_FALSE(capture.Entries().empty());
}

TEST(FakeBrowser, NotesTheAddressesItWasHandedAndRefusesTheOthers) {
    FakeBrowser browser;
    EXPECT_TRUE(browser.Open("https://wumble.example/"));
    EXPECT_FALSE(browser.Open("file:///x"));
    // The refused address must not be listed, so a test can take `opened` as what would have
    // reached the player.
    EXPECT_EQ(browser.opened, std::vector<std::string>{"https://wumble.example/"});
}

}  // namespace
}  // namespace platform
