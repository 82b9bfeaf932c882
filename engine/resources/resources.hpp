#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/render/bitmap.hpp"

namespace engine {

// The resource loader. Text resources are files under the assets folder, named without extension
// as the game names them ("CSV/building" → assets/CSV/building.csv, or .txt/.json). Sprites are
// registered by path ("Sprites/Buildings/10001") by the art code that draws them, or read from
// image files under the assets folder.
class Resources {
  public:
    static Resources& Instance();

    // The folder text resources are read from. Defaults to $WUMBLE_ASSETS, else the folder
    // "assets" beside the executable's parent folders, else "./assets".
    void SetRoot(std::filesystem::path root);
    [[nodiscard]] const std::filesystem::path& Root() const { return root_; }

    // The text of a resource, or nothing when no file of that name exists or it cannot be read.
    [[nodiscard]] std::optional<std::string> LoadText(std::string_view name) const;

    // A text override that takes the place of a file (tests, remote resources).
    void OverrideText(std::string name, std::string text);
    void ClearOverrides();

    // Sprites by path ("Sprites/Buildings/10001"). The art code registers its pictures at start,
    // made or as sources that make them when first loaded; a path with neither falls back to an
    // image file "<root>/<path>.png", read once. Returns nullptr when none of these gives a
    // picture. A pointer answered stays valid until ClearSprites; registering the path again
    // replaces the sprite in place.
    void RegisterSprite(std::string path, Sprite sprite);
    [[nodiscard]] const Sprite* LoadSprite(std::string_view path);
    [[nodiscard]] bool HasSprite(std::string_view path) const;
    void ClearSprites();

    // A source makes its sprite when the path is first loaded (a baked file read, a picture
    // drawn), so that start-up pays only for the pictures it shows. A source that answers nothing
    // leaves the path without a sprite. A path that already has a sprite is made again at once.
    using SpriteSource = std::function<std::optional<Sprite>()>;
    void RegisterSpriteSource(std::string path, SpriteSource source);

  private:
    Resources();

    std::filesystem::path root_;
    std::map<std::string, std::string, std::less<>> overrides_;
    std::map<std::string, Sprite, std::less<>> sprites_;
    std::map<std::string, SpriteSource, std::less<>> sources_;
};

}  // namespace engine
