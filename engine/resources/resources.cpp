/*
 * Finds texts and sprites by name, first among what was registered in memory and then among files
 * under one root folder. Texts are read from disk on each LoadText unless an override holds them.
 * Sprites are kept: LoadSprite answers from sprites_, else runs a waiting entry of sources_ once,
 * else reads a PNG, and stores what it gets. The maps are shared through one instance and carry no
 * lock of their own.
 */
#include "engine/resources/resources.hpp"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <system_error>

namespace engine {

namespace {
// The variable wins without any check of the folder. Otherwise the search climbs from the
// executable: for /opt/game/build/app it tries /opt/game/build, then /opt/game, and stops before
// the root directory. A failed link read goes to the relative path.
std::filesystem::path DefaultRoot() {
    if (const char* env = std::getenv("WUMBLE_ASSETS"); env != nullptr && *env != '\0') {
        return env;
    }
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            if (std::filesystem::is_directory(dir / "assets" / "CSV", ec)) {
                return dir / "assets";
            }
        }
    }
    return "assets";
}
}  // namespace

Resources& Resources::Instance() {
    // Built on the first call, so the environment and the executable's place are looked up then
    // and not again.
    static Resources resources;
    return resources;
}

Resources::Resources() : root_(DefaultRoot()) {}

void Resources::SetRoot(std::filesystem::path root) {
    root_ = std::move(root);
}

std::optional<std::string> Resources::LoadText(std::string_view name) const {
    // Overrides come before the name checks, so an override may have a name that would be refused
    // as a file.
    if (auto it = overrides_.find(name); it != overrides_.end()) {
        return it->second;
    }
    // Resource names are ours, never outside input; still, refuse anything that leaves the root.
    if (name.empty() || name.find("..") != std::string_view::npos || name.front() == '/') {
        return std::nullopt;
    }
    // The order decides when several files share a name: "CSV/building" takes the .csv before a
    // .txt. The empty extension comes last and allows a name given with its extension.
    for (const char* ext : {".csv", ".txt", ".json", ""}) {
        const auto path = root_ / (std::string(name) + ext);
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            continue;
        }
        std::ostringstream text;
        text << in.rdbuf();
        return std::move(text).str();
    }
    return std::nullopt;
}

void Resources::OverrideText(std::string name, std::string text) {
    overrides_[std::move(name)] = std::move(text);
}

void Resources::ClearOverrides() {
    overrides_.clear();
}

void Resources::RegisterSprite(std::string path, Sprite sprite) {
    // A sprite given directly replaces a waiting source, which would otherwise remain in the map
    // unused.
    if (auto source = sources_.find(path); source != sources_.end()) {
        sources_.erase(source);
    }
    if (sprite.name.empty()) {
        sprite.name = path;
    }
    // Assigning to an existing key keeps the map node, so pointers from LoadSprite stay valid and
    // see the new picture.
    sprites_[std::move(path)] = std::move(sprite);
}

void Resources::RegisterSpriteSource(std::string path, SpriteSource source) {
    if (!source) {
        return;
    }
    if (sprites_.contains(path)) {
        // Holders of the old sprite's pointer see the new picture.
        if (auto sprite = source()) {
            RegisterSprite(std::move(path), std::move(*sprite));
        }
        return;
    }
    sources_[std::move(path)] = std::move(source);
}

const Sprite* Resources::LoadSprite(std::string_view path) {
    if (auto it = sprites_.find(path); it != sprites_.end()) {
        return &it->second;
    }
    if (auto source = sources_.find(path); source != sources_.end()) {
        // The source leaves the map before it runs, so it runs once at most, and a nested load of
        // the same path cannot start it again. After an empty answer, a later load goes on to the
        // image file.
        const SpriteSource make = std::move(source->second);
        sources_.erase(source);
        auto sprite = make();
        if (!sprite) {
            return nullptr;
        }
        if (sprite->name.empty()) {
            sprite->name = std::string(path);
        }
        return &sprites_.emplace(std::string(path), std::move(*sprite)).first->second;
    }
    if (path.empty() || path.find("..") != std::string_view::npos || path.front() == '/') {
        return nullptr;
    }
    const auto file = root_ / (std::string(path) + ".png");
    std::error_code ec;
    // A missing file is not remembered, so each further load of such a path asks the file system
    // again.
    if (!std::filesystem::is_regular_file(file, ec)) {
        return nullptr;
    }
    auto bitmap = ReadPng(file.string());
    if (!bitmap) {
        return nullptr;
    }
    auto shared = std::make_shared<const Bitmap>(std::move(*bitmap));
    auto [it, inserted] =
        sprites_.emplace(std::string(path), Sprite::Whole(std::move(shared), std::string(path)));
    return &it->second;
}

bool Resources::HasSprite(std::string_view path) const {
    return sprites_.contains(path) || sources_.contains(path);
}

void Resources::ClearSprites() {
    // Destroys the sprites that LoadSprite's pointers refer to, and drops the sources too, so
    // paths must be registered again afterwards.
    sprites_.clear();
    sources_.clear();
}

}  // namespace engine
