// The program's picture loader against the game server on loopback: a picture asked for by the
// console is downloaded once into the cache folder of the data folder, and the next start reads
// it from there without asking the server.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/log/log.hpp"
#include "game/net/sha1.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/shell_run.hpp"
#include "tests/support/temp_dir.hpp"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::vector<json> RunScript(const std::string& command) {
    const wumble::test::ShellRun run = wumble::test::Shell(command);
    EXPECT_EQ(run.status, 0) << run.out;
    return wumble::test::JsonLines(run.out);
}

std::size_t PictureRequestsSeen(const engine::log::Capture& capture, const std::string& path) {
    std::size_t seen = 0;
    for (const auto& entry : capture.Entries()) {
        if (entry.message.find("GET /" + path) != std::string::npos) {
            ++seen;
        }
    }
    return seen;
}

TEST(PictureProcess, APictureIsDownloadedOnceAndTheNextStartReadsItFromTheCacheFolder) {
    wumble::test::TempDir root;
    wumble::test::LoopbackServer server;
    ASSERT_TRUE(server.Ok()) << server.Error();
    engine::log::Capture capture;
    const std::string path = "wumble/pictures/fragment_2.png";
    const std::string url = server.BaseUrl() + path;
    const std::string program = "XDG_STATE_HOME='" + (root.path() / "state").string() + "' " +
                                WUMBLE_BINARY + " --script - --data-dir '" +
                                (root.path() / "data").string() + "' --server-host-us " +
                                server.Host() + " --server-host-ap " + server.Host() +
                                " --ca-file '" + server.CaFile() + "' 2>/dev/null";
    // The fetch ends on workers (the download, then the decoding and the file), whose results
    // the frames take: the script asks again after each short pause and some frames, up to 4 s.
    std::string script = "{ echo 'picture " + url + "'; ";
    for (int i = 0; i < 8; ++i) {
        script += "sleep 0.5; printf 'advance 0.1\\npicture " + url + "\\n'; ";
    }
    script += "} | ";
    // The answer of the first `picture` that held the picture (each later one holds it too).
    const auto firstHeld = [](const std::vector<json>& answers) -> const json* {
        for (const json& answer : answers) {
            if (answer.contains("held") && answer["held"] == true) {
                return &answer;
            }
        }
        return nullptr;
    };

    const auto first = RunScript(script + program);
    ASSERT_EQ(first.size(), 17u);
    EXPECT_EQ(first[0]["held"], false);
    EXPECT_EQ(first[0]["fetching"], true);
    const json* held = firstHeld(first);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ((*held)["size"], json::parse("[128,128]"));
    // The launch page's resource request brings the start's own pictures too: the loader counts
    // them among its downloads, so this picture's own requests are counted from the server's log.
    EXPECT_GE(first.back()["downloads"].get<int>(), 1);
    EXPECT_EQ(first.back()["cached"], true);
    EXPECT_TRUE(fs::is_regular_file(root.path() / "data" / "cache" / wumble::Sha1Hex(url)));
    EXPECT_EQ(PictureRequestsSeen(capture, path), 1u);

    const auto second = RunScript(script + program);
    ASSERT_EQ(second.size(), 17u);
    EXPECT_EQ(second[0]["held"], false);  // read from the file in the background
    EXPECT_EQ(second[0]["cached"], true);
    ASSERT_NE(firstHeld(second), nullptr);
    EXPECT_EQ(PictureRequestsSeen(capture, path), 1u) << "read from the cache folder, not fetched";
}

}  // namespace
