#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/bitmap.hpp"

// A sprite pack: sprites written once as image files (at build time, by the art baker) and read
// back at start instead of being drawn again. A pack is a folder holding one PNG per sprite and an
// index, kSpritePackIndex, with one line per sprite:
//
//     <sprite path> <file, relative to the folder> <width> <height> <left> <top> <right> <bottom>
//     <pixels per unit>
//
// (one line, fields separated by single spaces; the border is the 9-slice border). Lines starting
// with '#' are comments. The index is written last, so a pack whose writing stopped half-way has
// no index and is not used.
namespace engine {

inline constexpr std::string_view kSpritePackIndex = "sprites.txt";

struct PackedSprite {
    std::string path;  // the sprite path the game loads ("Sprites/Buildings/10001")
    std::string file;  // the image file, relative to the pack folder
    int width = 0;
    int height = 0;
    SliceBorder border;
    float pixelsPerUnit = 1.0f;
};

struct SpritePack {
    std::filesystem::path folder;
    std::vector<PackedSprite> sprites;
};

// Writes `sprite` (a whole bitmap) as `<folder>/<path>.png` and answers its index entry, or
// nothing (and a log line) when the file cannot be written.
[[nodiscard]] std::optional<PackedSprite> WritePackedSprite(const std::filesystem::path& folder,
                                                            std::string_view path,
                                                            const Sprite& sprite);
// Writes the index of the sprites written before (atomically: a temporary file, then a rename).
bool WriteSpritePackIndex(const std::filesystem::path& folder,
                          const std::vector<PackedSprite>& sprites);

// Reads the index of the pack in `folder`. Nothing, and a log line, when the index is missing or
// a line of it cannot be read (a pack is used whole or not at all).
[[nodiscard]] std::optional<SpritePack> ReadSpritePack(const std::filesystem::path& folder);

// Reads one sprite of a pack. Nothing, and a log line, when its file is missing, is no image or
// has another size than its index entry says. Its bitmap can put its pixels away (see Bitmap):
// they are read again from the file, else from `otherwise` (the picture made another way).
[[nodiscard]] std::optional<Sprite> LoadPackedSprite(const SpritePack& pack,
                                                     const PackedSprite& entry,
                                                     PixelReader otherwise = {});

// The same sprite, its pixels read when it is first drawn (its bitmap starts put away): a
// missing or unusable file is found then, logged, and `otherwise` gives the pixels.
[[nodiscard]] Sprite PackedSpriteOnDemand(const SpritePack& pack, const PackedSprite& entry,
                                          PixelReader otherwise = {});

// The folder of a pack: the environment variable `overrideVariable` when set, else the first
// folder `<dir>/<name>` holding an index, with <dir> the executable's folder or one of its parents
// (a build tree keeps its pack at its top, beside app/ and tests/), else `fallback` (the build
// tree's pack, compiled in).
[[nodiscard]] std::filesystem::path FindSpritePack(const char* overrideVariable,
                                                   std::string_view name,
                                                   const std::filesystem::path& fallback);

}  // namespace engine
