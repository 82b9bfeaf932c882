/*
 * Supplies a sprite for each path of one fixed list, either from a baked pack on disk or drawn by
 * code. Registration only stores a source function per path; reading or drawing a picture waits
 * until its source is called. DrawSprite is the common root: registration at other scales, baking
 * the pack and the fallback for unusable baked pixels all go through it. A worker can read the
 * first frame's pictures early into a static holder, which the registered sources empty one sprite
 * at a time. That prefetch has to start before the first source runs to be of use.
 */
#include <algorithm>
#include <array>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/log/log.hpp"
#include "engine/resources/resources.hpp"
#include "engine/resources/sprite_pack.hpp"
#include "game/art/art.hpp"
#include "game/art/art_util.hpp"
#include "game/art/sprite_paths.hpp"

namespace wumble {

namespace {

// Side of a creature picture in pixels at scale 1. Baked pictures keep the size they were drawn
// at, so changing a base size takes effect in the pack only after baking again.
constexpr int kCreatureBasePx = 160;
constexpr int kBoxBasePx = 160;

// Every UI path; the picture drawn for it is the one DrawUi names by the path's last part.
constexpr std::array<std::string_view, 27> kUiPaths = {
    sprites::kSlot,
    sprites::kSlotAd,
    sprites::kAdSlotHint,
    sprites::kMergeHighlight,
    sprites::kLevelBadge,
    sprites::kTrashClosed,
    sprites::kTrashOpen,
    sprites::kBoxButton,
    sprites::kBoxButtonFill,
    sprites::kCoinBurst,
    sprites::kMainBackground,
    sprites::kCoin,
    sprites::kCash,
    sprites::kExpBarBack,
    sprites::kExpBarFill,
    sprites::kSettings,
    sprites::kStar,
    sprites::kClose,
    sprites::kVideoPlay,
    sprites::kPanel,
    sprites::kButtonGreen,
    sprites::kButtonBlue,
    sprites::kButtonOrange,
    sprites::kButtonGrey,
    sprites::kTv,
    sprites::kAutoMerge,
    sprites::kFinger,
};

// "Sprites/UI/slot" gives "slot", and a path with no slash comes back whole. The result is a view
// into the argument's characters, so it must not outlive them.
std::string_view LastPart(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

// Adding 0.5 before the cast rounds to the nearest pixel: base 160 at scale 0.333 is 53.28, so 53.
// At scale 0.03 the rounding gives 5, which is raised to the floor of 8.
int Px(int base, float scale) {
    return std::max(8, static_cast<int>(static_cast<float>(base) * scale + 0.5f));
}

engine::Sprite Make(std::string_view path, engine::Bitmap bitmap, engine::SliceBorder border,
                    float pixelsPerUnit) {
    // The bitmap is moved into shared, read-only storage, so the sprite holds it without a copy of
    // the pixels.
    auto shared = std::make_shared<const engine::Bitmap>(std::move(bitmap));
    engine::Sprite sprite = engine::Sprite::Whole(std::move(shared), std::string(path), border);
    sprite.pixelsPerUnit = pixelsPerUnit;
    return sprite;
}

// The sprite of a square picture drawn at base × scale pixels; its pixels per unit say how far
// the rounded pixel size is from the base.
template <typename Draw>
engine::Sprite Square(std::string_view path, int base, float scale, Draw draw) {
    const int px = Px(base, scale);
    // With 53 pixels for a base of 160 this is 0.33125 rather than the asked 0.333, so 53 pixels
    // still measure exactly 160 units.
    return Make(path, draw(px), {}, static_cast<float>(px) / static_cast<float>(base));
}

// The pictures the first frame shows, read ahead by PrefetchFirstFrameSprites: every start
// opens on the launch page, whose cover hides the board (its backdrop and creature; the bar and
// its star for a returning player, the consent's buttons for a new one).
bool ShownOnTheFirstFrame(std::string_view path) {
    constexpr std::array<std::string_view, 6> kPaths = {
        sprites::kMainBackground, sprites::kExpBarBack,  sprites::kExpBarFill,
        sprites::kStar,           sprites::kButtonGreen, sprites::kButtonGrey,
    };
    // The creature's path is built at run time and so stands apart from the constant array; level
    // 12 gives "Sprites/Buildings/10012".
    return std::find(kPaths.begin(), kPaths.end(), path) != kPaths.end() ||
           path == sprites::CreaturePath(sprites::kLaunchCreatureLevel);
}

// The pictures read ahead, handed from the worker to the main thread once.
struct Prefetched {
    // The folder the pictures were read from; TakePrefetched refuses them to a pack of another
    // folder.
    std::filesystem::path folder;
    // Valid from the start of a prefetch until the first take collects its result.
    std::future<std::map<std::string, engine::Sprite, std::less<>>> reading;
    // Filled from the future on the first take. The transparent std::less<> lets a string_view be
    // looked up without building a string.
    std::map<std::string, engine::Sprite, std::less<>> sprites;
};

Prefetched& ThePrefetched() {
    static Prefetched prefetched;
    return prefetched;
}

// The picture of `path` read ahead from `folder`, once; nothing when it was not read ahead.
std::optional<engine::Sprite> TakePrefetched(const std::filesystem::path& folder,
                                             std::string_view path) {
    Prefetched& p = ThePrefetched();
    // Checked before the future is touched, so a source of another folder neither waits for the
    // worker nor uses up its result.
    if (p.folder != folder) {
        return std::nullopt;
    }
    // get() blocks until the worker has finished and leaves the future invalid, so this runs once
    // per prefetch. The first source called pays the wait, even when its own path was not read
    // ahead.
    if (p.reading.valid()) {
        p.sprites = p.reading.get();
    }
    const auto it = p.sprites.find(path);
    if (it == p.sprites.end()) {
        return std::nullopt;
    }
    // Moved out and erased, so a second request for the same path finds nothing here and goes to
    // the pack instead.
    engine::Sprite sprite = std::move(it->second);
    p.sprites.erase(it);
    return sprite;
}

// The pixels of `path` drawn by code: what a baked picture whose file went missing is read again
// from.
engine::PixelReader DrawnPixels(std::string path) {
    // The closure owns its path, since it can be called long after DrawnPixels has returned.
    return [path = std::move(path)]() -> std::optional<engine::Bitmap> {
        engine::log::Warn("art: the baked " + path + " is unusable; drawn by code");
        // Scale 1, because the pixels stand in for a baked picture and BakeAllSprites draws at
        // that scale.
        if (auto drawn = DrawSprite(path, 1.0f)) {
            return *drawn->bitmap;
        }
        return std::nullopt;
    };
}

#ifndef WUMBLE_BAKED_ART_DIR
#define WUMBLE_BAKED_ART_DIR "baked_art"
#endif

}  // namespace

// Registration and baking both walk this list. A path added here needs a branch in DrawSprite too,
// or BakeAllSprites stops with an error at it.
std::vector<std::string> AllSpritePaths() {
    std::vector<std::string> out;
    for (int level = kMinCreatureLevel; level <= kMaxCreatureLevel; ++level) {
        out.push_back(sprites::CreaturePath(level));
    }
    for (int type = 0; type < sprites::kChestTypes; ++type) {
        out.push_back(sprites::BoxPath(type));
    }
    out.emplace_back(sprites::kGiftBox);
    for (const auto path : kUiPaths) {
        out.emplace_back(path);
    }
    for (const auto path : sprites::kCountryCash) {
        out.emplace_back(path);
    }
    for (const auto path : sprites::kTaskIcons) {
        out.emplace_back(path);
    }
    out.emplace_back(sprites::kTaskList);
    return out;
}

// Finds the picture by comparing the path with each known one, and returns nothing for an unknown
// path.
std::optional<engine::Sprite> DrawSprite(std::string_view path, float scale) {
    scale = art::SaneScale(scale);
    for (int level = kMinCreatureLevel; level <= kMaxCreatureLevel; ++level) {
        if (path == sprites::CreaturePath(level)) {
            return Square(path, kCreatureBasePx, scale,
                          [level](int px) { return DrawCreature(level, px); });
        }
    }
    for (int type = 0; type < sprites::kChestTypes; ++type) {
        if (path == sprites::BoxPath(type)) {
            return Square(path, kBoxBasePx, scale, [type](int px) { return DrawBox(type, px); });
        }
    }
    if (path == sprites::kGiftBox) {
        return Square(path, kBoxBasePx, scale, [](int px) { return DrawGiftBox(px); });
    }
    const auto isUi = [path](std::string_view uiPath) { return uiPath == path; };
    if (std::any_of(kUiPaths.begin(), kUiPaths.end(), isUi) ||
        std::any_of(sprites::kCountryCash.begin(), sprites::kCountryCash.end(), isUi) ||
        std::any_of(sprites::kTaskIcons.begin(), sprites::kTaskIcons.end(), isUi) ||
        path == sprites::kTaskList) {
        UiArt art = DrawUi(LastPart(path), scale);
        // Here the pixels per unit are the scale itself, not a ratio of rounded sizes as in
        // Square.
        return Make(path, std::move(art.bitmap), art.border, scale);
    }
    return std::nullopt;
}

void RegisterAllSprites(float scale, const std::filesystem::path& bakedFolder) {
    scale = art::SaneScale(scale);
    auto& resources = engine::Resources::Instance();
    // The pack holds the pictures at scale 1 only.
    std::shared_ptr<const engine::SpritePack> pack;
    // An exact comparison: even a scale of 0.99 skips the pack and has every picture drawn by
    // code.
    if (scale == 1.0f) {
        if (auto read = engine::ReadSpritePack(bakedFolder)) {
            pack = std::make_shared<const engine::SpritePack>(std::move(*read));
        } else {
            engine::log::Warn("art: no baked pictures; every picture is drawn by code");
        }
    }
    // Counted only when a pack was read, so a missing pack gives its one warning and not a second
    // about every picture.
    int unbaked = 0;
    for (std::string& path : AllSpritePaths()) {
        const engine::PackedSprite* entry = nullptr;
        if (pack) {
            for (const auto& e : pack->sprites) {
                if (e.path == path) {
                    entry = &e;
                    break;
                }
            }
            unbaked += entry == nullptr ? 1 : 0;
        }
        if (entry == nullptr) {
            resources.RegisterSpriteSource(path, [path, scale] { return DrawSprite(path, scale); });
            continue;
        }
        // The entry points into the pack's own list, so the closure shares ownership of the pack
        // to keep that pointer valid after this function returns.
        resources.RegisterSpriteSource(path, [pack, entry, path]() {
            if (auto ahead = TakePrefetched(pack->folder, path)) {
                return ahead;
            }
            // Wrapped in an optional so that both returns of the lambda have the same type.
            return std::optional(engine::PackedSpriteOnDemand(*pack, *entry, DrawnPixels(path)));
        });
    }
    if (unbaked > 0) {
        engine::log::Warn("art: " + std::to_string(unbaked) +
                          " pictures are not in the baked pack; drawn by code");
    }
}

void RegisterAllSprites(float scale) {
    RegisterAllSprites(scale, BakedArtFolder());
}

bool BakeAllSprites(const std::filesystem::path& folder) {
    std::vector<engine::PackedSprite> entries;
    for (const std::string& path : AllSpritePaths()) {
        // Drawn at scale 1, the only scale at which RegisterAllSprites reads the pack.
        const auto sprite = DrawSprite(path, 1.0f);
        if (!sprite) {
            engine::log::Error("art: " + path + " draws nothing");
            return false;
        }
        auto entry = engine::WritePackedSprite(folder, path, *sprite);
        if (!entry) {
            return false;
        }
        entries.push_back(std::move(*entry));
    }
    // The index comes last, after every picture was written; any earlier failure returns without
    // writing it.
    return engine::WriteSpritePackIndex(folder, entries);
}

void PrefetchFirstFrameSprites() {
    Prefetched& p = ThePrefetched();
    // A prefetch that is running or not yet collected is left alone; replacing its future would
    // first block until that worker ended.
    if (p.reading.valid()) {
        return;
    }
    p.folder = BakedArtFolder();
    p.sprites.clear();
    // The worker gets its own copy of the folder and fills a local map, so it never touches the
    // shared holder; the future carries the result across. The future must be kept, as one from
    // std::async waits in its destructor.
    p.reading = std::async(std::launch::async, [folder = p.folder] {
        std::map<std::string, engine::Sprite, std::less<>> read;
        const auto pack = engine::ReadSpritePack(folder);
        if (!pack) {
            return read;
        }
        for (const auto& entry : pack->sprites) {
            // A picture large enough to be drawn by rows is read when it is drawn: the
            // software path never holds it whole.
            const bool large = static_cast<std::size_t>(entry.width) *
                                   static_cast<std::size_t>(entry.height) * sizeof(engine::Pixel) >=
                               engine::kRowReadPixelBytes;
            if (!large && ShownOnTheFirstFrame(entry.path)) {
                // A picture that fails to load is left out of the map, and its source then falls
                // back to the on-demand read.
                if (auto sprite = engine::LoadPackedSprite(*pack, entry, DrawnPixels(entry.path))) {
                    read.emplace(entry.path, std::move(*sprite));
                }
            }
        }
        return read;
    });
}

// The prefetch and the default registration both take their folder from here, which lets the
// folder check in TakePrefetched match.
std::filesystem::path BakedArtFolder() {
    return engine::FindSpritePack("WUMBLE_ART_DIR", "baked_art", WUMBLE_BAKED_ART_DIR);
}

}  // namespace wumble
