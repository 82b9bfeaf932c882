/*
 * Keeps one image on the cash picture of the current country row: Update polls
 * StaticDataGetter::Config each frame and calls Show only when the row pointer changes.
 */
#include "game/economy/cash_icon.hpp"

#include "engine/log/log.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/game_object.hpp"
#include "game/data/static_data_getter.hpp"

namespace wumble {

void CashIcon::Awake() {
    if (image == nullptr) {
        image = gameObject().GetComponent<engine::Image>();
    }
}

void CashIcon::Update() {
    const LocalLanguageConfigSData* row = StaticDataGetter::Config();
    // first_ makes the first frame draw even when the row is null, which would otherwise equal the
    // initial shown_ and leave the fallback unset.
    if (row != shown_ || first_) {
        shown_ = row;
        first_ = false;
        Show();
    }
}

void CashIcon::Show() {
    if (image == nullptr) {
        return;
    }
    engine::Resources& resources = engine::Resources::Instance();
    const engine::Sprite* sprite = nullptr;
    if (shown_ != nullptr && !shown_->CashIconName.empty()) {
        const std::string path = prefix + shown_->CashIconName;
        sprite = resources.LoadSprite(path);
        if (sprite == nullptr) {
            engine::log::Warn("no cash picture " + path + " for " + shown_->Country + "; showing " +
                              fallback);
        }
    }
    if (sprite == nullptr) {
        sprite = resources.LoadSprite(fallback);
    }
    // When the fallback does not load either, the image keeps the sprite it has.
    if (sprite != nullptr) {
        image->sprite(*sprite);
    }
}

}  // namespace wumble
