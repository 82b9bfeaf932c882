#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/bitmap.hpp"

// The pictures our game server hands out as remote resources (prize, fragment and bubble
// pictures per prize type, the welfare title per language, the prize-center entrance), drawn by
// the art code like every other picture of the game.
namespace wumble {

struct ContentPicture {
    std::string file;  // "<name>.png", a plain file name
    engine::Bitmap bitmap;
};

// The prize types the served content covers (10 is the coin prize) and their display names.
struct ContentPrize {
    int type = 0;
    const char* name = "";
};
[[nodiscard]] const std::vector<ContentPrize>& ContentPrizes();
// The language folders of the welfare title (those of the resource look-ups).
[[nodiscard]] const std::vector<std::string>& ContentLanguages();

// Every served picture, drawn.
[[nodiscard]] std::vector<ContentPicture> DrawServerContent();

// The resource information that lists them, as the server answers it, with each "url" the file
// name alone (the server puts its picture address in front): indented JSON.
[[nodiscard]] std::string ServerContentManifest();

// Writes `folder`/pictures/<file> for every picture and `folder`/resources.json (the manifest).
// False, after logging, when a file could not be written.
bool BakeServerContent(const std::filesystem::path& folder);

}  // namespace wumble
