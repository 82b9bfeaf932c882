/*
 * Queues notice requests as positional lists of values and turns each into a visible dialog when
 * its turn comes. The static openers choose a type and a height and go through Request, which
 * packs the values; OnOpenUI unpacks them by the same indices, fills the parts and marks the
 * notice open. Both buttons and the auto-close timer end in Finish, which clears the state, closes
 * the dialog and runs one callback. The rest builds the template that the dialog is made from and
 * draws its light sprite in code.
 */
#include "game/tasks/notice_ui.hpp"

#include <algorithm>
#include <any>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "engine/log/log.hpp"
#include "engine/render/color.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/services/ads.hpp"
#include "game/services/service.hpp"
#include "game/ui/base_dialog.hpp"
#include "game/ui/localization.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble {

namespace {

// Positions in the request list. Request writes and OnOpenUI reads by these names, so a new value
// goes before kValueCount, which gives the list its size.
enum Value : std::size_t {
    kType,
    kContent,
    kTitle,
    kOnClose,
    kOnConfirm,
    kConfirmEnable,
    kPositive,
    kAutoClose,
    kHeight,
    kValueCount,
};

// Reads one value without throwing: the pointer form of any_cast gives null on a mismatch, so a
// short list or a wrong kind is logged and the fallback used. The type must match exactly; a
// height stored as a double would not be read as a float.
template <typename T>
T ValueAt(const BaseUI::Arguments& values, std::size_t index, T fallback) {
    if (index >= values.size()) {
        engine::log::Error("NoticeUI: value " + std::to_string(index) + " is missing");
        return fallback;
    }
    if (const T* typed = std::any_cast<T>(&values[index])) {
        return *typed;
    }
    engine::log::Error("NoticeUI: value " + std::to_string(index) + " has the wrong kind");
    return fallback;
}

}  // namespace

void NoticeUI::Request(NoticeType type, std::string_view content, std::string_view title,
                       Callback onClose, Callback onConfirm, bool isConfirmEnable, bool isPositive,
                       bool autoClose, float height) {
    NoticeUI* notice = instance();
    if (notice == nullptr) {
        engine::log::Error("NoticeUI: no notice dialog for \"" + std::string(title) + "\"");
        return;
    }
    if (engine::Text* text = notice->content.get()) {
        text->alignment(engine::TextAnchor::UpperCenter);
    }
    Arguments values(kValueCount);
    values[kType] = type;
    // Owned strings, because the request can wait in the queue after the caller's views have
    // expired, and because OnOpenUI looks for std::string, not for a view.
    values[kContent] = std::string(content);
    values[kTitle] = std::string(title);
    values[kOnClose] = std::move(onClose);
    values[kOnConfirm] = std::move(onConfirm);
    values[kConfirmEnable] = isConfirmEnable;
    values[kPositive] = isPositive;
    values[kAutoClose] = autoClose;
    values[kHeight] = height;
    notice->OpenUI(std::move(values));
}

void NoticeUI::OpenNotice(std::string_view content, std::string_view title, Callback onClose,
                          bool isPositive, bool autoClose) {
    const NoticeUI* notice = instance();
    // Without a dialog the height falls back to the default of regularSize; Request does its own
    // lookup and is the one that logs and drops the request.
    Request(NoticeType::notice, content, title, std::move(onClose), {}, true, isPositive, autoClose,
            notice != nullptr ? notice->regularSize : 540.0f);
}

void NoticeUI::OpenShortNotice(std::string_view content, std::string_view title, Callback onClose,
                               bool isPositive) {
    const NoticeUI* notice = instance();
    Request(NoticeType::notice, content, title, std::move(onClose), {}, true, isPositive, false,
            notice != nullptr ? notice->shortSize : 500.0f);
}

void NoticeUI::OpenNoContentNotice(std::string_view title, Callback onClose, bool isPositive) {
    const NoticeUI* notice = instance();
    Request(NoticeType::notice, "", title, std::move(onClose), {}, true, isPositive, false,
            notice != nullptr ? notice->noContentSize : 400.0f);
}

// Finish runs one of the two callbacks, not both. With isConfirmEnable false the confirm button
// does not react, which leaves the close button and onClose as the way out.
void NoticeUI::OpenConfirm(std::string_view content, std::string_view title, Callback onClose,
                           Callback onConfirm, bool isConfirmEnable) {
    const NoticeUI* notice = instance();
    Request(NoticeType::conform, content, title, std::move(onClose), std::move(onConfirm),
            isConfirmEnable, false, false, notice != nullptr ? notice->regularSize : 540.0f);
}

void NoticeUI::OpenVideoNotReady(Callback onClose) {
    OpenNotice("Sorry, the video is not ready, please try again later.", "Umm...",
               std::move(onClose), false, false);
}

// One dialog object serves request after request, so type, callbacks, height, texts, tint and
// decorations are all set anew here; whatever was skipped would show through from the notice
// before.
void NoticeUI::OnOpenUI(const Arguments& values) {
    // A timer left over from an earlier opening would otherwise close this notice before its own
    // time is up.
    StopRoutine(autoClose_);
    autoClose_ = {};

    type_ = ValueAt(values, kType, NoticeType::notice);
    const auto text = ValueAt(values, kContent, std::string());
    const auto heading = ValueAt(values, kTitle, std::string());
    onClose_ = ValueAt(values, kOnClose, Callback());
    onConfirm_ = ValueAt(values, kOnConfirm, Callback());
    const bool confirmEnable = ValueAt(values, kConfirmEnable, true);
    const bool positive = ValueAt(values, kPositive, false);
    const bool autoClose = ValueAt(values, kAutoClose, false);
    const float height = ValueAt(values, kHeight, regularSize);

    if (engine::GameObject* p = panel.get()) {
        engine::RectTransform& rt = p->transform();
        // Only the height follows the request; the width stays as the template set it. A short
        // notice turns the 600 by 540 panel into 600 by 500.
        rt.size({rt.size().x, height});
    }
    engine::Button* confirm = confirmBtn.get();
    engine::Button* close = closeBtn.get();
    ui::SetText(title, Translate(heading));
    if (engine::Text* c = content.get()) {
        c->alignment(engine::TextAnchor::UpperCenter);
        c->text(Translate(text));
    }
    if (confirm != nullptr) {
        confirm->interactable(confirmEnable);
        // The tint works on whatever graphic the button has, while the grey switch is set only on
        // an Image, hence the cast.
        if (engine::Graphic* g = confirm->targetGraphic()) {
            g->color(engine::Color::Hex(confirmEnable ? kEnabledTint : kDisabledTint));
            if (auto* image = dynamic_cast<engine::Image*>(g)) {
                image->grey(!confirmEnable);
            }
        }
    }
    if (close != nullptr) {
        close->gameObject().SetActive(type_ == NoticeType::conform);
    }
    ui::SetShown(Stars, positive);
    ui::SetShown(Light, positive);
    Show();
    ui::SetShown(panel, true);
    // Finish returns at once while open_ is false, so the flag is set before the timer starts.
    open_ = true;
    if (autoClose) {
        autoClose_ = StartRoutine(AutoClose());
    }
}

void NoticeUI::Awake() {
    if (engine::Button* confirm = confirmBtn.get()) {
        // The type is read when the click comes, not when the listener is connected, so one
        // listener serves both kinds of dialog as the requests change type_.
        confirmClick_ = confirm->onClick.Connect(Lifetime(), [this] {
            if (type_ == NoticeType::notice) {
                OnCloseClick();
            } else {
                OnConfirmClick();
            }
        });
    }
    if (engine::Button* close = closeBtn.get()) {
        closeClick_ = close->onClick.Connect(Lifetime(), [this] { OnCloseClick(); });
    }
}

void NoticeUI::OnCloseClick() {
    Finish(false, true);
}

void NoticeUI::OnConfirmClick() {
    Finish(true, true);
}

// The single way a notice ends. The open_ check lets it act once per opening: a second click, or a
// click after the timer has fired, finds the flag false and does nothing.
void NoticeUI::Finish(bool confirmed, bool askInterstitial) {
    if (!open_) {
        return;
    }
    open_ = false;
    StopRoutine(autoClose_);
    autoClose_ = {};
    // Moved into a local so that both members can be cleared before the call. If the callback
    // opens another notice, nothing after it here wipes the callbacks of the new one.
    Callback callback = confirmed ? std::move(onConfirm_) : std::move(onClose_);
    onClose_ = nullptr;
    onConfirm_ = nullptr;
    gameObject().SetActive(false);
    CloseUI();
    if (callback) {
        callback();
    }
    if (askInterstitial) {
        Service<Ads>::Get().TryShowAfterDialogClose();
    }
}

// Ends the notice as a close and not as a confirmation, so onClose_ is the callback that runs.
engine::Routine NoticeUI::AutoClose() {
    co_await engine::WaitForSeconds(kAutoCloseSeconds);
    Finish(false, false);
}

// ---------------------------------------------------------------------------------------------
// The template.

namespace {

constexpr float kPanelWidth = 600.0f;
constexpr std::string_view kLightSprite = "Sprites/UI/notice_light";

// The rays behind a notice of good news: soft pale-gold beams fading out from the centre.
engine::Sprite DrawLight(int size) {
    auto bitmap = std::make_shared<engine::Bitmap>(size, size);
    const float half = static_cast<float>(size) * 0.5f;
    constexpr int kRays = 14;
    for (int y = 0; y < size; ++y) {
        engine::Pixel* row = bitmap->row(y);
        for (int x = 0; x < size; ++x) {
            // Maps pixel centres to the range -1 to 1. With size 256, half is 128 and x = 0 gives
            // (0.5 - 128) / 128, about -0.996.
            const float dx = (static_cast<float>(x) + 0.5f - half) / half;
            const float dy = (static_cast<float>(y) + 0.5f - half) / half;
            const float r = std::sqrt(dx * dx + dy * dy);
            // Pixels outside the unit circle keep the bitmap's initial value. The check also keeps
            // 1 - r positive for the falloff below.
            if (r >= 1.0f) {
                continue;
            }
            // Swings between 0 and 1 fourteen times in a full turn, one peak per ray. kRays must
            // stay a whole number, or a seam appears where atan2 jumps from pi to -pi.
            const float beam =
                0.5f + 0.5f * std::cos(static_cast<float>(kRays) * std::atan2(dy, dx));
            const float fall = (1.0f - r) * (1.0f - r);
            // A bright core on top of the rays, gone at r = 1 / 2.2, about 0.45.
            const float glow = std::max(0.0f, 1.0f - r * 2.2f);
            // Halfway out, at r = 0.5, fall is 0.25 and glow 0: the middle of a ray gets 0.25 * 1
            // * 0.9 = 0.225, the gap between rays 0.25 * 0.25 * 0.9, about 0.056. At the centre
            // the sum can reach 1.4, so it is capped at 1.
            const float a =
                std::min(1.0f, fall * (0.25f + 0.75f * beam * beam) * 0.9f + glow * 0.5f);
            // Scales a colour channel by the alpha before rounding. With a = 0.5 the pixel becomes
            // 128, 119, 79 with alpha 128.
            const auto premultiplied = [a](float channel) {
                return static_cast<std::uint8_t>(std::lround(channel * a * 255.0f));
            };
            row[x] = {premultiplied(1.0f), premultiplied(0.93f), premultiplied(0.62f),
                      static_cast<std::uint8_t>(std::lround(a * 255.0f))};
        }
    }
    return engine::Sprite::Whole(std::move(bitmap), std::string(kLightSprite));
}

// The notice's pictures: nine-sliced or simple; a missing sprite leaves a white quad.
engine::Image& AddPicture(engine::GameObject& object, std::string_view path, bool sliced,
                          bool preserveAspect = false, bool hits = true) {
    return ui::AddImage(object, path,
                        {.missing = engine::Color::White(),
                         .sliced = sliced,
                         .preserveAspect = preserveAspect,
                         .hits = hits});
}

void BuildNotice(engine::GameObject& root) {
    root.transform().Stretch();
    // Added before the children because the panel below takes its first height from the
    // component's regularSize.
    auto& notice = root.AddComponent<NoticeUI>();

    ui::AddDim(ui::Fill(root, "Mask"), 0.7f);

    engine::GameObject& panel =
        root.CreateChild("panel", {0.5f, 0.5f}, {0, -20}, {kPanelWidth, notice.regularSize});
    panel.AddComponent<engine::CanvasGroup>();
    panel.AddComponent<BaseDialog>().setUpdate = true;

    // Behind the panel's picture: the rays of good news.
    engine::GameObject& light = panel.CreateChild("Light", {0.5f, 0.0f}, {0, 10}, {640, 640});
    AddPicture(light, kLightSprite, false, true, false);

    // Created after the Light and before the Stars and texts, which puts the panel's picture
    // between them.
    AddPicture(ui::Fill(panel, "Background"), sprites::kPanel, true);

    engine::GameObject& stars = panel.CreateChild("Stars", {0.5f, 0.0f}, {0, -6}, {300, 90});
    const struct { float x, y, size; } starPlaces[] = {{-95, 10, 64}, {0, -8, 88}, {95, 10, 64}};
    for (const auto& place : starPlaces) {
        engine::GameObject& star =
            stars.CreateChild("Star", {0.5f, 0.5f}, {place.x, place.y}, {place.size, place.size});
        AddPicture(star, sprites::kStar, false, true, false);
    }

    engine::GameObject& titleObject = panel.CreateChild("title", {0.5f, 0.0f}, {0, 92}, {520, 64});
    engine::Text& titleText = ui::AddText(
        titleObject, "", {.size = 42, .color = ui::kTitleInk, .bold = true, .minSize = 24});

    engine::GameObject& contentObject = panel.CreateChild("content");
    {
        engine::RectTransform& rt = contentObject.transform();
        // With the anchors on opposite corners, the size below is a difference from the panel's
        // own, so the text area follows the height that OnOpenUI sets: 540 leaves 250 for the
        // text, 500 leaves 210 and 400 leaves 110.
        rt.anchors({0, 0}, {1, 1});
        rt.pivot({0.5f, 0.0f});
        // 40 units in from each side, below the title and above the button.
        rt.size({-80, -290});
        rt.anchoredPosition({0, 140});
    }
    // Long translations shrink rather than run into the button.
    engine::Text& contentText = ui::AddText(contentObject, "",
                                            {.size = 32,
                                             .alignment = engine::TextAnchor::UpperCenter,
                                             .color = ui::kBodyInk,
                                             .minSize = 20,
                                             .lineSpacing = 1.15f});

    engine::GameObject& confirm =
        panel.CreateChild("confirmBtn", {0.5f, 1.0f}, {0, -88}, {280, 96});
    auto& confirmButton = ui::AddButton(confirm, &AddPicture(confirm, sprites::kButtonGreen, true));
    engine::GameObject& confirmLabel = ui::Fill(confirm, "Text");
    // The key; the label follows the language, also while the notice is open.
    ui::AddText(confirmLabel, "OK",
                {.size = 38,
                 .bold = true,
                 .outline = engine::TextOutline{engine::Color::Hex(0x2E7D32), 2.0f}});
    confirmLabel.AddComponent<DynLocaliztion>();

    engine::GameObject& close = panel.CreateChild("closeBtn", {1.0f, 0.0f}, {-22, 22}, {76, 76});
    auto& closeButton = ui::AddButton(close, &AddPicture(close, sprites::kClose, false, true));

    // The notice connects both buttons' listeners itself.
    notice.panel.Reset(&panel);
    // Awake connects only the buttons it finds set, so these references must be in place before it
    // runs.
    notice.confirmBtn.Reset(&confirmButton);
    notice.closeBtn.Reset(&closeButton);
    notice.Stars.Reset(&stars);
    notice.Light.Reset(&light);
    notice.title.Reset(&titleText);
    notice.content.Reset(&contentText);
}

}  // namespace

void RegisterNoticeUITemplate(engine::Scene& scene) {
    engine::Resources& resources = engine::Resources::Instance();
    // A sprite already known under this name is kept, and a repeated call adds no second source.
    // The template is registered on each call because it belongs to the scene passed in. The
    // 256-pixel picture is stretched over the 640-unit Light object.
    if (!resources.HasSprite(kLightSprite)) {
        // Drawn when a notice first shows, not at start.
        resources.RegisterSpriteSource(
            std::string(kLightSprite),
            []() -> std::optional<engine::Sprite> { return DrawLight(256); });
    }
    scene.RegisterTemplate("NoticeUI", BuildNotice);
}

}  // namespace wumble
