// The served pictures: what a content folder offers, and what the running server answers to
// picture paths, asked with exact bytes (no client tidies a path up first).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/render/bitmap.hpp"
#include "server/core/content.hpp"
#include "server/core/game_server.hpp"
#include "tests/server/support.hpp"
#include "tests/support/loopback_server.hpp"
#include "tests/support/raw_tls_client.hpp"

namespace server_test {
namespace {

namespace fs = std::filesystem;
using wumble::test::LoopbackServer;
using wumble::test::RawAnswer;
using wumble::test::RawTlsClient;
using wumble::test::RawTlsKit;

// A content folder with one good picture beside everything that must not be served: a link to a
// picture outside, a file of another kind, a folder, names that are not plain.
class ContentFolder {
  public:
    ContentFolder() {
        const fs::path pictures = temp_.path() / "content" / "pictures";
        fs::create_directories(pictures);
        // A picture from the build's own content folder, so the build must have made it before
        // these tests run.
        const fs::path baked = server::BuiltContentFolder() / "pictures" / "prize_1.png";
        fs::copy_file(baked, pictures / "good.png");
        fs::copy_file(baked, temp_.path() / "outside.png");
        // The link's target is a good picture. If it is left out, that is because it is a link and
        // not because of its bytes.
        fs::create_symlink(temp_.path() / "outside.png", pictures / "link.png");
        // A folder whose name alone looks like a picture's, so checking the ending is not enough
        // to keep it out.
        fs::create_directory(pictures / "sub.png");
        std::ofstream(pictures / "notes.txt") << "not a picture";
        // This copy and the next have good bytes and differ from good.png only in their names, one
        // with a space and one with a leading dot.
        fs::copy_file(baked, pictures / "bad name.png");
        fs::copy_file(baked, pictures / ".hidden.png");
        // The description names good.png without an address, both as a link and as an entrance.
        // The server puts the address in front when it answers.
        std::ofstream(temp_.path() / "content" / "resources.json")
            << R"({"name":"bonus_center","version":3,"resources":{"assets":[],"fragments":[)"
               R"({"name":"P","type":1,"links":[{"name":"prize_img","url":"good.png"}]}]},)"
               R"("rule":"","entrance":["good.png"]})";
    }
    [[nodiscard]] fs::path Path() const { return temp_.path() / "content"; }

  private:
    // Removes the folder when it goes, so a ContentFolder has to outlive the servers and loaders
    // that use its path.
    TempDir temp_;
};

TEST(ServedContent, OnlyPlainRegularPicturesOfTheFolderAreRead) {
    ContentFolder folder;
    std::string error;
    const auto content = server::LoadServedContent(folder.Path(), error);
    ASSERT_TRUE(content) << error;
    std::vector<std::string> names;
    for (const auto& [name, bytes] : content->pictures) {
        names.push_back(name);
    }
    // The whole list is compared, so one extra entry fails the test as surely as a missing
    // good.png.
    EXPECT_EQ(names, std::vector<std::string>{"good.png"});

    TempDir empty;
    EXPECT_FALSE(server::LoadServedContent(empty.path(), error));
    // A folder without the description is refused as a whole, and the message names the file that
    // is needed.
    EXPECT_NE(error.find("resources.json"), std::string::npos);
}

TEST(ServedContent, TheBuildBakesEveryListedPicture) {
    std::string error;
    const auto content = server::LoadServedContent(server::BuiltContentFolder(), error);
    ASSERT_TRUE(content) << error;
    // "B/" is a marker put before each picture's name. It shows below that each listed address got
    // the prefix, and it is then cut off to find the picture by its name.
    const auto info = server::ResourceInfoAt(content->resourceInfo, "B/");
    std::vector<std::string> urls;
    for (const auto& url : info["entrance"]) {
        urls.push_back(url.get<std::string>());
    }
    for (const auto& asset : info["resources"]["assets"]) {
        urls.push_back(asset["url"].get<std::string>());
    }
    std::size_t groups = 0;
    for (const auto& group : info["resources"]["fragments"]) {
        ++groups;
        std::vector<std::string> kinds;
        for (const auto& link : group["links"]) {
            kinds.push_back(link["name"].get<std::string>());
            urls.push_back(link["url"].get<std::string>());
        }
        // The order counts as well as the names: each group must list its prize, fragment and
        // bubble pictures in this sequence.
        EXPECT_EQ(kinds, (std::vector<std::string>{"prize_img", "fragment_img", "bubble_img"}));
    }
    EXPECT_GE(groups, 2u);
    EXPECT_EQ(info["resources"]["assets"].size(), 12u) << "one welfare title per language";
    for (const std::string& url : urls) {
        // rfind from position 0 finds the marker only at the very start. The test must stop if it
        // is absent, because substr(2) would then cut into the name: "B/x.png" gives "x.png".
        ASSERT_EQ(url.rfind("B/", 0), 0u) << url;
        const auto it = content->pictures.find(url.substr(2));
        ASSERT_NE(it, content->pictures.end()) << url;
        // Being in the map proves only that a file of that name was read; decoding shows that its
        // bytes are a picture.
        const auto picture = engine::DecodeImage(
            reinterpret_cast<const std::uint8_t*>(it->second.data()), it->second.size());
        EXPECT_TRUE(picture && !picture->empty()) << url;
    }
}

TEST(ServedContent, TheServerServesItsPicturesAndRefusesEveryOtherPath) {
    ContentFolder folder;
    server::ServerOptions options;
    options.contentDir = folder.Path();
    LoopbackServer running(options);
    ASSERT_TRUE(running.Ok()) << running.Error();
    RawTlsKit kit;
    struct Case {
        const char* request;
        int status;
    };
    // The refused paths try each unwanted entry of the folder by name, then ways out of it: plain
    // dots, encoded dots, an encoded slash and a second slash before an absolute path. An extra
    // slash at the very front is accepted. POST gets 405 and not 404, because the picture exists
    // and only the method is wrong.
    const Case cases[] = {
        {"GET /wumble/pictures/good.png", 200},
        {"GET //wumble/pictures/good.png", 200},
        {"GET /wumble/pictures/link.png", 404},
        {"GET /wumble/pictures/sub.png", 404},
        {"GET /wumble/pictures/notes.txt", 404},
        {"GET /wumble/pictures/bad%20name.png", 404},
        {"GET /wumble/pictures/.hidden.png", 404},
        {"GET /wumble/pictures/../resources.json", 404},
        {"GET /wumble/pictures/%2e%2e/content/resources.json", 404},
        {"GET /wumble/pictures/..%2fresources.json", 404},
        {"GET /wumble/pictures//etc/passwd", 404},
        {"GET /wumble/pictures/", 404},
        {"GET /wumble/pictures/good.png/", 404},
        {"POST /wumble/pictures/good.png", 405},
    };
    for (const Case& c : cases) {
        // Each request has a connection of its own, so an answer cannot be mixed up with bytes
        // left from the one before.
        RawTlsClient client(kit, running.Port());
        ASSERT_TRUE(client.Connected());
        // The request is put together by hand so that dots and percent signs reach the server
        // exactly as written. The empty line ends the headers, and the length of 0 says that no
        // body follows, for POST too.
        ASSERT_TRUE(client.Send(std::string(c.request) +
                                " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: 0\r\n\r\n"));
        const std::optional<RawAnswer> answer = client.Read();
        ASSERT_TRUE(answer) << c.request;
        EXPECT_EQ(answer->status, c.status) << c.request;
        if (c.status == 200) {
            const auto picture = engine::DecodeImage(
                reinterpret_cast<const std::uint8_t*>(answer->body.data()), answer->body.size());
            EXPECT_TRUE(picture && picture->width() == 128) << c.request;
        } else {
            // A refusal must not carry picture bytes under an error status, so the body is
            // searched for the start of a PNG signature.
            EXPECT_EQ(answer->body.find("\x89PNG"), std::string::npos) << c.request;
        }
    }
}

TEST(ServedContent, TheResourceInformationNamesTheServersPictureAddressOrTheOneGiven) {
    ContentFolder folder;
    struct Case {
        const char* contentUrl;  // "": the server's own picture address
    };
    const Case cases[] = {{""}, {"https://cdn.example/wumble/"}};
    for (const Case& c : cases) {
        server::ServerOptions options;
        options.contentDir = folder.Path();
        options.contentUrl = c.contentUrl;
        // The picture address is part of the options a server starts with, so each case runs its
        // own server.
        LoopbackServer running(options);
        ASSERT_TRUE(running.Ok()) << running.Error();
        engine::HttpSettings settings;
        settings.caFile = running.CaFile();
        engine::HttpClient client(settings);
        const engine::HttpResult result =
            PostAndWait(client, running.BaseUrl() + "a/zint/orchel/resources/info",
                        "auth_token=tok-content-1", R"({"time_zone":"GMT+00:00","version":3})");
        ASSERT_TRUE(result.Succeeded()) << result.error << result.status;
        // Both forms end in a slash, so the picture's name can be added directly. With an empty
        // contentUrl the expected address is built from the running server's base, whose port is
        // known only now.
        const std::string base =
            *c.contentUrl == '\0' ? running.BaseUrl() + "wumble/pictures/" : c.contentUrl;
        const std::string picture = base + "good.png";
        // The raw body is searched, so this also fixes the spelling: no spaces after the colon and
        // no escaped slashes. This line checks the entrance list, and the next check covers the
        // link inside a fragment group.
        EXPECT_NE(result.body.find(R"("entrance":[")" + picture + "\"]"), std::string::npos)
            << result.body;
        EXPECT_NE(result.body.find(R"("url":")" + picture + "\""), std::string::npos)
            << result.body;
    }
}

}  // namespace
}  // namespace server_test
