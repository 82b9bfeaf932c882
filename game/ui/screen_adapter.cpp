/*
 * Fits the interface and the game world to the screen's shape. CanvasScalerAdapt picks a
 * width-or-height match, CanvasScaler turns it and the screen size into the runtime's design size
 * and resizes matching scene roots, and CameraScaler notices the new design size, recomputes the
 * camera and rescales its object. The result is published in MainCamera, from which Lerpos takes
 * its height once at start. The scalers poll in Update and compare with the last values handled,
 * so a change may need more than one frame to pass through.
 */
#include "game/ui/screen_adapter.hpp"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log/log.hpp"
#include "engine/runtime/runtime.hpp"
#include "engine/scene/game_object.hpp"
#include "engine/scene/scene.hpp"

namespace wumble {

namespace {

constexpr float kMinOrthographicSize = 4.25f;
constexpr float kLerposBaseSize = 4.65f;

// Guards the divisions and logarithms below: zero, negative, NaN and infinite sizes all fail.
bool HasArea(engine::Vec2 v) {
    return v.x > 0 && v.y > 0 && std::isfinite(v.x) && std::isfinite(v.y);
}

engine::Vec2 DesignSize(const engine::Component& component) {
    if (engine::Runtime* runtime = component.runtime()) {
        return runtime->options().designSize;
    }
    return kReferenceResolution;
}

engine::Vec2 ScreenSize(const engine::Component& component) {
    if (engine::Runtime* runtime = component.runtime()) {
        return runtime->screenSize();
    }
    return kReferenceResolution;
}

}  // namespace

// Until a CameraScaler applies, this size shows the reference height at kUnitsPerWorldUnit per
// world unit, a scale of 1.
CameraState MainCamera::state{0.0f, 0.0f, -10.0f,
                              kReferenceResolution.y / (2.0f * kUnitsPerWorldUnit)};
float MainCamera::aspect = kReferenceResolution.x / kReferenceResolution.y;

CameraState CameraScaler::Adapt(const CameraState& start, float aspect, bool maintainWidth,
                                int adaptPosition) {
    CameraState camera = start;
    if (!(aspect > 0) || !std::isfinite(aspect)) {
        return camera;
    }
    const auto shift = static_cast<float>(adaptPosition);
    if (maintainWidth) {
        // The size is half the visible height, so 2.5 / aspect keeps a half-width of 2.5. Aspect
        // 0.5 gives 5 and no shift; 0.75 gives 3.33, raised to 4.25, and y moves by 0.75 times
        // `adaptPosition`.
        camera.orthographicSize = std::max(2.5f / aspect, kMinOrthographicSize);
        camera.y = start.y + (5.0f - camera.orthographicSize) * shift;
    } else {
        // The height stays and x makes up the difference: size 5 at aspect 0.4 has half-width 2, a
        // move of 0.5 times `adaptPosition`.
        camera.x = start.x + (2.5f - camera.orthographicSize * aspect) * shift;
    }
    return camera;
}

void CameraScaler::Start() {
    engine::RectTransform& t = transform();
    // Apply works from these resting values, so repeated size changes do not add up.
    restPosition_ = t.anchoredPosition();
    restScale_ = t.localScale();
    // The camera's object stands for the world: a reference-sized area centred in its parent,
    // so that its contents keep their world places whatever the interface's size.
    t.anchors({0.5f, 0.5f}, {0.5f, 0.5f});
    t.pivot({0.5f, 0.5f});
    t.size(kReferenceResolution);
    defaultWidth = 2.5f;
    defaultHeight = 5.0f;
    started_ = true;
    Apply(DesignSize(*this));
}

void CameraScaler::Update() {
    const engine::Vec2 design = DesignSize(*this);
    // Before Start the resting values are not yet read, so nothing may be applied.
    if (started_ && !(design == appliedFor_)) {
        Apply(design);
    }
}

void CameraScaler::Apply(engine::Vec2 designSize) {
    if (!HasArea(designSize)) {
        return;
    }
    appliedFor_ = designSize;
    const float aspect = designSize.x / designSize.y;
    camera = Adapt(startCamera, aspect, maintainWidth, adaptPosition);
    MainCamera::state = camera;
    MainCamera::aspect = aspect;
    // Interface units per world unit in this interface, and what that is against the reference.
    const float unitsPerWorld = designSize.y / (2.0f * camera.orthographicSize);
    const float scale = unitsPerWorld / kUnitsPerWorldUnit;
    engine::RectTransform& t = transform();
    t.localScale(restScale_ * scale);
    // A camera moved up shows the world lower on screen (the interface's y grows downwards).
    const engine::Vec2 offset{-(camera.x - startCamera.x) * unitsPerWorld,
                              (camera.y - startCamera.y) * unitsPerWorld};
    t.anchoredPosition(restPosition_ + offset);
}

engine::Vec2 CanvasScaler::CanvasSize(engine::Vec2 screen, engine::Vec2 reference, float match) {
    if (!HasArea(screen) || !HasArea(reference)) {
        return reference;
    }
    if (screen.x > screen.y * kMaxAspect) {
        // A wider screen is laid out as if it were this narrow, which caps the result's aspect
        // too.
        screen.x = screen.y * kMaxAspect;
    }
    const float m = std::clamp(std::isfinite(match) ? match : 0.0f, 0.0f, 1.0f);
    const float logWidth = std::log2(screen.x / reference.x);
    const float logHeight = std::log2(screen.y / reference.y);
    // Blends the two ratios on a logarithmic scale. With ratios 0.5 for width and 1 for height,
    // match 0 gives 0.5, match 1 gives 1 and match 0.5 gives about 0.71.
    const float factor = std::exp2(logWidth + (logHeight - logWidth) * m);
    return {screen.x / factor, screen.y / factor};
}

void CanvasScaler::Update() {
    engine::Runtime* runtime = this->runtime();
    if (runtime == nullptr) {
        return;
    }
    const engine::Vec2 screen = runtime->screenSize();
    // The match is compared too, since CanvasScalerAdapt may change it after this ran; the next
    // frame picks it up.
    if (!(screen == lastScreen_) || matchWidthOrHeight != lastMatch_) {
        Apply(*runtime);
    }
    // Screens made later (a dialog canvas created on first use) are built at the reference
    // size; they fill the interface as the others do.
    const engine::Vec2 design = runtime->options().designSize;
    if (!(design == referenceResolution)) {
        for (const auto& root : runtime->scene().roots()) {
            // Exact equality marks a root as not yet fitted; roots of other sizes keep them.
            if (root->transform().size() == referenceResolution) {
                root->transform().size(design);
            }
        }
    }
}

void CanvasScaler::Apply(engine::Runtime& runtime) {
    // Recorded before the early return, or Update would call this every frame when the size comes
    // out unchanged.
    lastScreen_ = runtime.screenSize();
    lastMatch_ = matchWidthOrHeight;
    const engine::Vec2 size = CanvasSize(lastScreen_, referenceResolution, matchWidthOrHeight);
    const engine::Vec2 old = runtime.options().designSize;
    if (size == old) {
        return;
    }
    runtime.SetDesignSize(size);
    for (const auto& root : runtime.scene().roots()) {
        if (root->transform().size() == old) {
            root->transform().size(size);
        }
    }
    engine::log::Info("interface " + std::to_string(std::lround(size.x)) + "x" +
                      std::to_string(std::lround(size.y)) + " for screen " +
                      std::to_string(std::lround(lastScreen_.x)) + "x" +
                      std::to_string(std::lround(lastScreen_.y)));
}

float CanvasScalerAdapt::MatchFor(engine::Vec2 screen, float phoneMatch, float padMatch) {
    if (!HasArea(screen)) {
        return phoneMatch;
    }
    // A screen exactly at the limit counts as a phone.
    return screen.x / screen.y <= kPhoneLimit ? phoneMatch : padMatch;
}

void CanvasScalerAdapt::Awake() {
    if (canvasScaler.get() == nullptr) {
        canvasScaler.Reset(gameObject().GetComponent<CanvasScaler>());
    }
}

void CanvasScalerAdapt::Start() {
    Choose();
}

void CanvasScalerAdapt::Update() {
    if (!(ScreenSize(*this) == lastScreen_)) {
        Choose();
    }
}

void CanvasScalerAdapt::Choose() {
    lastScreen_ = ScreenSize(*this);
    if (CanvasScaler* scaler = canvasScaler.get()) {
        scaler->matchWidthOrHeight =
            MatchFor(lastScreen_, phoneMatchWidthOrHeight, padMatchWidthOrHeight);
    }
}

float Lerpos::Height(float orthographicSize, float min, float max, float multiplier) {
    // With multiplier 2, size 4.9 gives t = 0.5, halfway from `min` to `max`; at 4.65 the height
    // is `min`.
    float t = (orthographicSize - kLerposBaseSize) * multiplier;
    t = std::isfinite(t) ? std::clamp(t, 0.0f, 1.0f) : 0.0f;
    return min + (max - min) * t;
}

void Lerpos::Start() {
    // Read once: a CameraScaler that starts later has no effect on this height, so it must start
    // first.
    const float height = Height(MainCamera::state.orthographicSize, min, max, multiplier);
    transform().anchoredPosition({0.0f, -height});
}

CanvasScaler& InstallScreenAdaptation(engine::Scene& scene) {
    // Calling this again returns the scaler already installed, so a second pair is not made.
    if (engine::GameObject* found = scene.Find("ScreenAdapter")) {
        if (auto* scaler = found->GetComponent<CanvasScaler>()) {
            return *scaler;
        }
    }
    engine::GameObject& root = scene.CreateObject("ScreenAdapter");
    root.persistent(true);
    auto& scaler = root.AddComponent<CanvasScaler>();
    auto& adapt = root.AddComponent<CanvasScalerAdapt>();
    adapt.canvasScaler.Reset(&scaler);
    return scaler;
}

}  // namespace wumble
