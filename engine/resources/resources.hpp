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

    // Sprites by path ("Sprites/Buildings/10001"). The art code registers what it draws at start;
    // a path without a registered sprite falls back to an image file "<root>/<path>.png", read
    // once. Returns nullptr when neither exists.
    void RegisterSprite(std::string path, Sprite sprite);
    [[nodiscard]] const Sprite* LoadSprite(std::string_view path);
    [[nodiscard]] bool HasSprite(std::string_view path) const;
    void ClearSprites();

  private:
    Resources();

    std::filesystem::path root_;
    std::map<std::string, std::string, std::less<>> overrides_;
    std::map<std::string, Sprite, std::less<>> sprites_;
};

}  // namespace engine
