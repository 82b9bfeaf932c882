#include "game/ui/toast_utils.hpp"

#include <algorithm>
#include <utility>

#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/render/color.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/ui/ui_kit.hpp"
#include "platform/android/android_side.hpp"
#include "platform/android/desktop_android_side.hpp"

namespace wumble {

namespace {

std::vector<std::string>& ShownToasts() {
    static std::vector<std::string> shown;
    return shown;
}

// Sorting order of the toast layer: above dialogs, guides and the launch page.
constexpr int kToastSortingOrder = 30000;

}  // namespace

void ToastUtils::show(std::string_view msg) {
    if (msg.empty()) {
        return;
    }
    std::vector<std::string>& shown = ShownToasts();
    // Drops the oldest entry before adding, so the record never exceeds kMaxRecorded.
    if (shown.size() >= kMaxRecorded) {
        shown.erase(shown.begin());
    }
    shown.emplace_back(msg);
    NativeSample::showNativeToast(msg);
}

std::vector<std::string> ToastUtils::TakeShown() {
    // Leaves an empty record behind, so each toast is handed out once.
    return std::exchange(ShownToasts(), {});
}

void NativeSample::showNativeToast(std::string_view msg) {
    platform::Android().ShowToast(msg);
}

void ToastView::AwakeInstance() {
    if (engine::GameObject* p = panel.get()) {
        p->SetActive(false);
    }
}

void ToastView::Enqueue(std::string text) {
    if (duplicate() || text.empty()) {
        return;
    }
    // The toast on screen has already left the queue, so up to nine are held at once: one showing
    // and eight waiting.
    if (queue_.size() >= kMaxWaiting) {
        engine::log::Warn("toast dropped, " + std::to_string(queue_.size()) +
                          " already waiting: " + text);
        return;
    }
    queue_.push_back(std::move(text));
    // Only an idle view starts at once; otherwise Update moves on when the current toast's time is
    // up.
    if (showing_.empty()) {
        ShowNext();
    }
}

void ToastView::ShowNext() {
    engine::GameObject* p = panel.get();
    if (queue_.empty()) {
        // Marks the view idle, so Update returns early and the next Enqueue shows its text
        // directly.
        showing_.clear();
        if (p != nullptr) {
            p->SetActive(false);
        }
        return;
    }
    showing_ = std::move(queue_.front());
    queue_.pop_front();
    shownAt_ = engine::Time::Instance().unscaledTime();
    if (engine::Text* t = label.get()) {
        t->text(showing_);
    }
    if (engine::CanvasGroup* g = group.get()) {
        // Starts transparent, so the new text does not flash at full strength before Update begins
        // the fade.
        g->alpha(0.0f);
    }
    if (p != nullptr) {
        p->SetActive(true);
    }
}

void ToastView::Update() {
    if (showing_.empty()) {
        return;
    }
    const auto elapsed = static_cast<float>(engine::Time::Instance().unscaledTime() - shownAt_);
    if (elapsed >= kShowSeconds) {
        ShowNext();
        return;
    }
    if (engine::CanvasGroup* g = group.get()) {
        const float in = elapsed / kFadeSeconds;
        const float out = (kShowSeconds - elapsed) / kFadeSeconds;
        // The smaller ramp wins: after 0.1 seconds `in` is 0.5 and `out` 9.5, giving 0.5, and at
        // 1.9 seconds `out` gives the same. Between 0.2 and 1.8 both are at least 1 and the clamp
        // holds full strength.
        g->alpha(std::clamp(std::min(in, out), 0.0f, 1.0f));
    }
}

ToastView& InstallToastView(engine::Scene& scene) {
    if (ToastView::instance != nullptr) {
        return *ToastView::instance;
    }
    engine::GameObject& root = ui::AddScreenRoot(scene, "ToastView", kToastSortingOrder);
    root.persistent(true);
    auto& rootGroup = root.AddComponent<engine::CanvasGroup>();
    rootGroup.blocksRaycasts(false);
    rootGroup.interactable(false);

    engine::GameObject& panel = root.CreateChild("panel");
    auto& pt = panel.transform();
    pt.anchors({0.5f, 1.0f}, {0.5f, 1.0f});
    pt.anchoredPosition({0, -190});
    pt.size({620, 96});
    const engine::Color shade = engine::Color::Hex(0x2b2b2b, 0.88f);
    ui::AddImage(panel, sprites::kPanel,
                 {.color = shade, .missing = shade, .sliced = true, .hits = false});
    auto& group = panel.AddComponent<engine::CanvasGroup>();

    auto& text = ui::AddText(ui::Fill(panel, "label", {-40, -16}), "", {.size = 30, .minSize = 18});

    // The view sits on the root, not on the panel, so hiding the panel leaves its own object
    // active.
    auto& view = root.AddComponent<ToastView>();
    view.panel.Reset(&panel);
    view.label.Reset(&text);
    view.group.Reset(&group);
    // Awake ran when the component was added, before the panel was known.
    panel.SetActive(false);

    // The cast gives null on any other Android side, and then no sink is set.
    if (auto* desktop = dynamic_cast<platform::DesktopAndroidSide*>(&platform::Android())) {
        desktop->SetToastSink([](std::string_view toast) {
            // Looked up at each call instead of captured, as the sink can outlive the view;
            // without one the toast goes to the log.
            if (ToastView::instance != nullptr) {
                ToastView::instance->Enqueue(std::string(toast));
            } else {
                engine::log::Info("toast: " + std::string(toast));
            }
        });
    }
    return view;
}

}  // namespace wumble
