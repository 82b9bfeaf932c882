#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/bitmap.hpp"

// The game's pictures, drawn by code. Every function is deterministic: the same arguments give
// the same pixels, and nothing here draws from the game's random source.
namespace wumble {

inline constexpr int kMinCreatureLevel = 1;
inline constexpr int kMaxCreatureLevel = 50;

// The creature of a ladder level (1..50) on a transparent square of sizePx pixels, standing on a
// soft shadow ellipse. Levels outside 1..50 are clamped; sizePx below 8 is raised to 8.
[[nodiscard]] engine::Bitmap DrawCreature(int level, int sizePx);

// The closed box of a ChestType (0 normal, 1 mystery, 2 free, 3 puzzle) on a transparent square.
// Unknown types draw the normal box.
[[nodiscard]] engine::Bitmap DrawBox(int chestType, int sizePx);
// The gift box shown on the box button while a mystery box is coming.
[[nodiscard]] engine::Bitmap DrawGiftBox(int sizePx);

// One UI picture and the 9-slice border it is meant to be drawn with (zero for plain pictures).
struct UiArt {
    engine::Bitmap bitmap;
    engine::SliceBorder border;
};

// The UI pictures by name, as registered under "Sprites/UI/<name>" (see sprite_paths.hpp for the
// full list). `scale` multiplies the base pixel size; it is kept to 0.05..8, and zero, negative
// or NaN scales draw at 1. An unknown name gives an empty bitmap.
[[nodiscard]] UiArt DrawUi(std::string_view name, float scale = 1.0f);
// Every name DrawUi knows.
[[nodiscard]] const std::vector<std::string_view>& UiNames();

// Registers every picture with engine::Resources under its path. Creatures are drawn at
// 160 × scale pixels, boxes at 160 × scale, UI pictures at their base size × scale (scale
// treated as in DrawUi). At scale 1 the pictures come from the baked pack in `bakedFolder` (the
// build writes it: see BakeAllSprites), pixel for pixel what the code draws; a picture the pack
// does not hold, or whose file is missing or unreadable, is drawn by code (with a log line).
// Either way a picture is made when it is first loaded, so start-up pays only for what it
// shows; a baked picture's pixels are read when it is first drawn (a file found unusable then is
// logged and drawn by code), and they can be put away and read again (see engine::Bitmap). Main
// thread, at start; registering again replaces the sprites.
void RegisterAllSprites(float scale, const std::filesystem::path& bakedFolder);
// The same with the program's baked pack (BakedArtFolder()).
void RegisterAllSprites(float scale = 1.0f);

// Every path RegisterAllSprites registers.
[[nodiscard]] std::vector<std::string> AllSpritePaths();

// The sprite of one of those paths drawn by code at `scale`, exactly as RegisterAllSprites
// registers it; nothing for any other path.
[[nodiscard]] std::optional<engine::Sprite> DrawSprite(std::string_view path, float scale = 1.0f);

// Bakes the art: writes every picture at scale 1 into a sprite pack in `folder` (the build runs
// this through the art baker whenever the drawing code changes). False, after logging, when a
// file could not be written; the pack then has no index and the program draws by code.
bool BakeAllSprites(const std::filesystem::path& folder);

// Starts reading the baked pictures the first frame shows (the launch page's: its creature, the
// bar and the consent's buttons) on a worker thread, so that RegisterAllSprites' sources find
// them read. The backdrop is not among them: a picture of engine::kRowReadPixelBytes or more is
// read when it is drawn (by rows on the software path).
// For the program's start, before its window opens; a picture first loaded before the worker
// is done waits for it. Once per process; later calls do nothing.
void PrefetchFirstFrameSprites();

// The folder of the baked pack: $WUMBLE_ART_DIR when set, else a folder "baked_art" beside the
// executable or beside one of its parent folders (build/release/app/wumble reads
// build/release/baked_art), else the pack of the build tree the program was built in.
[[nodiscard]] std::filesystem::path BakedArtFolder();

// A review sheet: all creatures with their level numbers, the boxes and the UI pictures laid
// out on one bitmap. For looking at the art, not for the game.
[[nodiscard]] engine::Bitmap DrawContactSheet(int creatureSizePx = 120);

}  // namespace wumble
