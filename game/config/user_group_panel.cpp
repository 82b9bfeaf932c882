/*
 * Shows a small text overlay with the player's group and ad counters, refreshed by polling instead
 * of by change events. ShowUserGroupPanel finds or builds the scene object and hands the panel its
 * text. Awake and the launch page event both set one flag, and Update does nothing until that flag
 * is set.
 */
#include "game/config/user_group_panel.hpp"

#include <spdlog/fmt/fmt.h>

#include "engine/core/time.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "game/config/ab_test.hpp"
#include "game/core/event_define.hpp"
#include "game/services/launch_page.hpp"
#include "game/services/service.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble {

namespace {

constexpr engine::Color kPanelBack{0.0f, 0.0f, 0.0f, 0.55f};
constexpr engine::Vec2 kPanelSize{300, 120};
constexpr engine::Vec2 kPanelPosition{16, -200};
constexpr double kRefreshSeconds = 1.0;

}  // namespace

std::string UserGroupPanel::Describe(std::string_view group, int shown, int clicks) {
    return fmt::format("User Group: {}\nAd Shown: {}\nAd Click: {}", group, shown, clicks);
}

void UserGroupPanel::Awake() {
    launchPageFinish_ = EventManager::Instance().Connect(
        EventDefine::LaunchPageFinish,
        EventHandler::Bind<&UserGroupPanel::OnLaunchPageFinish>(*this));
    // Covers a panel created after the launch page ended, which would otherwise wait for an event
    // already raised.
    updating_ = Service<LaunchPage>::Get().IsLaunchPageEnd();
}

void UserGroupPanel::OnLaunchPageFinish(void* /*sender*/, const EventArgs* /*args*/) {
    updating_ = true;
}

void UserGroupPanel::Update() {
    if (!updating_) {
        return;
    }
    const double now = engine::Time::Instance().unscaledTime();
    // The last refresh starts at -60, so even at time 0 the difference is 60 and the first refresh
    // passes. Unscaled time keeps the interval in real seconds when game time is slowed.
    if (now - lastUpdateTime_ < kRefreshSeconds) {
        return;
    }
    lastUpdateTime_ = now;
    if (engine::Text* text = groupText.get()) {
        text->text(Describe(UserGroupHelper::GetUserGroupName(), UserGroupHelper::AdShownTimes(),
                            UserGroupHelper::AdClickTimes()));
    }
}

UserGroupPanel& ShowUserGroupPanel(engine::Scene& scene) {
    if (engine::GameObject* existing = scene.Find(std::string(UserGroupPanel::kScreenId))) {
        // An object of this name without the panel component is not reused; a new root is built
        // instead.
        if (auto* panel = existing->GetComponent<UserGroupPanel>()) {
            existing->SetActive(true);
            return *panel;
        }
    }
    engine::GameObject& root = scene.CreateObject(std::string(UserGroupPanel::kScreenId));
    root.persistent(true);
    auto& rt = root.transform();
    rt.anchors({0, 1}, {0, 1});
    rt.pivot({0, 1});
    rt.anchoredPosition(kPanelPosition);
    rt.size(kPanelSize);
    root.AddComponent<engine::Canvas>().sortingOrder(UserGroupPanel::kSortingOrder);
    ui::AddImage(root, "", {.color = kPanelBack, .missing = kPanelBack, .hits = false});
    engine::GameObject& textObject = ui::Fill(root, "groupText", {-16, -8});
    auto& text =
        ui::AddText(textObject, "", {.size = 24, .alignment = engine::TextAnchor::MiddleLeft});
    auto& panel = root.AddComponent<UserGroupPanel>();
    // Set only after AddComponent, so Awake must not rely on groupText; Update checks it for null
    // before each write.
    panel.groupText.Reset(&text);
    return panel;
}

}  // namespace wumble
