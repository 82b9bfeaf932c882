#include "engine/resources/sprite_pack.hpp"

#include <cstdlib>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <system_error>

#include "engine/log/log.hpp"

namespace engine {

namespace {

// Pack paths are ours, never outside input; still, nothing may leave the folder.
bool SafeRelative(std::string_view path) {
    return !path.empty() && path.front() != '/' && path.find("..") == std::string_view::npos &&
           path.find(' ') == std::string_view::npos;
}

std::optional<PackedSprite> ParseLine(const std::string& line) {
    std::istringstream in(line);
    PackedSprite entry;
    if (!(in >> entry.path >> entry.file >> entry.width >> entry.height >> entry.border.left >>
          entry.border.top >> entry.border.right >> entry.border.bottom >> entry.pixelsPerUnit)) {
        return std::nullopt;
    }
    std::string rest;
    if (in >> rest || !SafeRelative(entry.path) || !SafeRelative(entry.file) || entry.width <= 0 ||
        entry.height <= 0 || !(entry.pixelsPerUnit > 0.0f)) {
        return std::nullopt;
    }
    return entry;
}

}  // namespace

std::optional<PackedSprite> WritePackedSprite(const std::filesystem::path& folder,
                                              std::string_view path, const Sprite& sprite) {
    if (!SafeRelative(path) || !sprite.valid() || sprite.rect.x != 0 || sprite.rect.y != 0 ||
        sprite.rect.width != sprite.bitmap->width() ||
        sprite.rect.height != sprite.bitmap->height()) {
        log::Error("sprite pack: " + std::string(path) + " is not a whole picture; not written");
        return std::nullopt;
    }
    PackedSprite entry{std::string(path), std::string(path) + ".png",
                       sprite.rect.width, sprite.rect.height,
                       sprite.border,     sprite.pixelsPerUnit};
    const auto file = folder / entry.file;
    std::error_code ec;
    std::filesystem::create_directories(file.parent_path(), ec);
    if (ec) {
        log::Error("sprite pack: cannot make " + file.parent_path().string() + ": " + ec.message());
        return std::nullopt;
    }
    if (!WritePng(*sprite.bitmap, file.string())) {
        return std::nullopt;
    }
    return entry;
}

bool WriteSpritePackIndex(const std::filesystem::path& folder,
                          const std::vector<PackedSprite>& sprites) {
    const auto index = folder / kSpritePackIndex;
    const auto temporary = folder / (std::string(kSpritePackIndex) + ".new");
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << std::setprecision(9);
        out << "# path file width height left top right bottom pixels-per-unit\n";
        for (const PackedSprite& s : sprites) {
            out << s.path << ' ' << s.file << ' ' << s.width << ' ' << s.height << ' '
                << s.border.left << ' ' << s.border.top << ' ' << s.border.right << ' '
                << s.border.bottom << ' ' << s.pixelsPerUnit << '\n';
        }
        if (!out.flush()) {
            log::Error("sprite pack: cannot write " + temporary.string());
            return false;
        }
    }
    std::error_code ec;
    std::filesystem::rename(temporary, index, ec);
    if (ec) {
        log::Error("sprite pack: cannot write " + index.string() + ": " + ec.message());
        return false;
    }
    return true;
}

std::optional<SpritePack> ReadSpritePack(const std::filesystem::path& folder) {
    const auto index = folder / kSpritePackIndex;
    std::ifstream in(index);
    if (!in) {
        log::Warn("sprite pack: no index at " + index.string());
        return std::nullopt;
    }
    SpritePack pack{folder, {}};
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (line.empty() || line.front() == '#') {
            continue;
        }
        auto entry = ParseLine(line);
        if (!entry) {
            log::Error("sprite pack: " + index.string() + " line " + std::to_string(number) +
                       " cannot be read; the pack is not used");
            return std::nullopt;
        }
        pack.sprites.push_back(std::move(*entry));
    }
    return pack;
}

std::optional<Sprite> LoadPackedSprite(const SpritePack& pack, const PackedSprite& entry) {
    const auto file = pack.folder / entry.file;
    auto bitmap = ReadPng(file.string());  // logs a missing or unreadable file
    if (!bitmap) {
        return std::nullopt;
    }
    if (bitmap->width() != entry.width || bitmap->height() != entry.height) {
        log::Error("sprite pack: " + file.string() + " is " + std::to_string(bitmap->width()) +
                   "x" + std::to_string(bitmap->height()) + ", its index says " +
                   std::to_string(entry.width) + "x" + std::to_string(entry.height));
        return std::nullopt;
    }
    Sprite sprite =
        Sprite::Whole(std::make_shared<const Bitmap>(std::move(*bitmap)), entry.path, entry.border);
    sprite.pixelsPerUnit = entry.pixelsPerUnit;
    return sprite;
}

std::filesystem::path FindSpritePack(const char* overrideVariable, std::string_view name,
                                     const std::filesystem::path& fallback) {
    if (const char* env = std::getenv(overrideVariable); env != nullptr && *env != '\0') {
        return env;
    }
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        for (auto dir = exe.parent_path(); !dir.empty() && dir != dir.root_path();
             dir = dir.parent_path()) {
            const auto candidate = dir / name;
            if (std::filesystem::is_regular_file(candidate / kSpritePackIndex, ec)) {
                return candidate;
            }
        }
    }
    return fallback;
}

}  // namespace engine
