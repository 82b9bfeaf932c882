#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "engine/resources/resources.hpp"
#include "game/art/art.hpp"
#include "game/art/art_util.hpp"
#include "game/art/sprite_paths.hpp"

namespace wumble {

namespace {

constexpr int kCreatureBasePx = 160;
constexpr int kBoxBasePx = 160;

// Every UI path; the picture drawn for it is the one DrawUi names by the path's last part.
constexpr std::array<std::string_view, 24> kUiPaths = {
    sprites::kSlot,           sprites::kSlotAd,         sprites::kAdSlotHint,
    sprites::kMergeHighlight, sprites::kLevelBadge,     sprites::kTrashClosed,
    sprites::kTrashOpen,      sprites::kBoxButton,      sprites::kBoxButtonFill,
    sprites::kCoinBurst,      sprites::kMainBackground, sprites::kCoin,
    sprites::kCash,           sprites::kExpBarBack,     sprites::kExpBarFill,
    sprites::kSettings,       sprites::kStar,           sprites::kClose,
    sprites::kVideoPlay,      sprites::kPanel,          sprites::kButtonGreen,
    sprites::kButtonBlue,     sprites::kButtonOrange,   sprites::kButtonGrey,
};

std::string_view LastPart(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

int Px(int base, float scale) {
    return std::max(8, static_cast<int>(static_cast<float>(base) * scale + 0.5f));
}

void Register(std::string path, engine::Bitmap bitmap, engine::SliceBorder border, float scale) {
    auto shared = std::make_shared<const engine::Bitmap>(std::move(bitmap));
    engine::Sprite sprite = engine::Sprite::Whole(std::move(shared), path, border);
    sprite.pixelsPerUnit = scale;
    engine::Resources::Instance().RegisterSprite(std::move(path), std::move(sprite));
}

}  // namespace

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
    return out;
}

void RegisterAllSprites(float scale) {
    scale = art::SaneScale(scale);
    const int creaturePx = Px(kCreatureBasePx, scale);
    const float creatureScale =
        static_cast<float>(creaturePx) / static_cast<float>(kCreatureBasePx);
    for (int level = kMinCreatureLevel; level <= kMaxCreatureLevel; ++level) {
        Register(sprites::CreaturePath(level), DrawCreature(level, creaturePx), {}, creatureScale);
    }
    const int boxPx = Px(kBoxBasePx, scale);
    const float boxScale = static_cast<float>(boxPx) / static_cast<float>(kBoxBasePx);
    for (int type = 0; type < sprites::kChestTypes; ++type) {
        Register(sprites::BoxPath(type), DrawBox(type, boxPx), {}, boxScale);
    }
    Register(std::string(sprites::kGiftBox), DrawGiftBox(boxPx), {}, boxScale);
    for (const auto path : kUiPaths) {
        UiArt art = DrawUi(LastPart(path), scale);
        Register(std::string(path), std::move(art.bitmap), art.border, scale);
    }
}

}  // namespace wumble
