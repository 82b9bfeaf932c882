/*
 * Mirrors the simulated network's state onto a full-screen object. BuildSimulatedAd creates the
 * tree once and sets the weak references; Follow then polls the network and writes through them. A
 * click on the button does not hide the screen itself: it asks the network to close, and the next
 * Follow that finds no showing ad deactivates the root.
 */
#include "game/ads/simulated_ad.hpp"

#include <cmath>
#include <string>

#include "engine/render/color.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/graphic.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/ui/ui_kit.hpp"
#include "platform/ads/ad_sdk.hpp"
#include "platform/ads/simulated_ad_network.hpp"

namespace wumble::ads {

namespace {

constexpr engine::Color kBackdrop = engine::Color::Hex(0x141826);
constexpr engine::Color kInk = engine::Color::Hex(0xF4F1E8);
constexpr std::string_view kCloseText = "Close";

}  // namespace

SimulatedAd* SimulatedAd::instance_ = nullptr;

void SimulatedAd::Awake() {
    instance_ = this;
}

void SimulatedAd::OnDestroy() {
    // If a newer view has already taken over the pointer in Awake, destroying the older one leaves
    // it in place.
    if (instance_ == this) {
        instance_ = nullptr;
    }
}

void SimulatedAd::Follow(const platform::SimulatedAdNetwork& network) {
    engine::GameObject& self = gameObject();
    if (!network.isShowing()) {
        if (self.activeSelf()) {
            self.SetActive(false);
        }
        // No running countdown rounds up to -1, so the next ad writes its first number even if it
        // equals the last one drawn.
        shownSeconds_ = -1;
        return;
    }
    // The title is built only on the step from hidden to shown, not on each call.
    if (!self.activeSelf()) {
        if (const auto showing = network.showing(); showing) {
            if (engine::Text* t = title.get()) {
                t->text((showing->format == platform::AdFormat::Rewarded ? "Rewarded video\n"
                                                                         : "Interstitial\n") +
                        showing->placement);
            }
        }
        self.SetActive(true);
    }
    // Rounding up keeps a positive number on screen until the time is really over: 4.2 shows 5,
    // 0.3 shows 1, and only 0 clears the text and brings up the button.
    const auto seconds = static_cast<std::int32_t>(std::ceil(network.remaining()));
    if (seconds == shownSeconds_) {
        return;
    }
    shownSeconds_ = seconds;
    if (engine::Text* t = countdown.get()) {
        t->text(seconds > 0 ? std::to_string(seconds) : std::string());
    }
    if (engine::GameObject* close = Close.get()) {
        close->SetActive(seconds == 0);
    }
}

void SimulatedAd::OnCloseClick() {
    // The cast yields null when another kind of network is active, and the click then does
    // nothing.
    if (auto* network = dynamic_cast<platform::SimulatedAdNetwork*>(&platform::AdNetwork())) {
        network->Close();
    }
}

SimulatedAd& BuildSimulatedAd(engine::Scene& scene) {
    if (SimulatedAd::instance() != nullptr) {
        return *SimulatedAd::instance();
    }
    engine::GameObject& root = ui::AddScreenRoot(scene, "SimulatedAd", SimulatedAd::kSortingOrder);
    root.persistent(true);
    ui::AddImage(root, "", {.color = kBackdrop, .missing = kBackdrop});

    engine::GameObject& titleObject = root.CreateChild("title", {0.5f, 0.5f}, {0, 260}, {640, 160});
    auto& titleText = ui::AddText(titleObject, "", {.size = 40, .color = kInk, .bold = true});
    engine::GameObject& countdownObject =
        root.CreateChild("countdown", {0.5f, 0.5f}, {0, 0}, {300, 200});
    auto& countdownText = ui::AddText(countdownObject, "", {.size = 140, .color = kInk});

    engine::GameObject& close = root.CreateChild("Close", {0.5f, 0.5f}, {0, -300}, {320, 110});
    ui::AddImage(close, sprites::kButtonGreen, {.sliced = true});
    ui::AddText(ui::Fill(close, "label"), std::string(kCloseText), {.size = 40, .bold = true});

    auto& view = root.AddComponent<SimulatedAd>();
    ui::AddButton<&SimulatedAd::OnCloseClick>(close, view);
    view.title.Reset(&titleText);
    view.countdown.Reset(&countdownText);
    view.Close.Reset(&close);
    // Both start hidden; Follow activates the root when an ad shows and the button when the count
    // reaches zero.
    close.SetActive(false);
    root.SetActive(false);
    return view;
}

}  // namespace wumble::ads
