#pragma once

#include "engine/core/math.hpp"
#include "engine/scene/component.hpp"
#include "engine/ui/weak_ref.hpp"

namespace engine {
class Runtime;
class Scene;
}  // namespace engine

namespace wumble {

// The interface's reference resolution: the size every screen is laid out at.
inline constexpr engine::Vec2 kReferenceResolution{720.0f, 1280.0f};

// The board's orthographic camera. The board is laid out in interface units at the reference
// resolution, where the camera shows exactly its 5 world units of width (2.5 either side), so
// one world unit is kUnitsPerWorldUnit interface units there.
struct CameraState {
    float x = 0.0f;
    float y = 0.0f;
    float z = -10.0f;
    float orthographicSize = 5.0f;  // half the height shown, in world units
};
inline constexpr float kUnitsPerWorldUnit = kReferenceResolution.x / 5.0f;

// The main camera as the screen adaptation last set it: the scene's other components (Lerpos)
// read its size.
struct MainCamera {
    static CameraState state;
    static float aspect;  // width / height of what it shows
};

// Fits the board's camera to the screen's shape. With `maintainWidth` the camera keeps the
// board's whole width in view: orthographic size = max(2.5 / aspect, 4.25), and the camera
// rises by (5 - size) * adaptPosition. Without it only x moves, by
// (2.5 - size * aspect) * adaptPosition. The other coordinates stay as they were at the start.
//
// The camera is this object: its transform is scaled and moved so that what the camera would
// show fills the interface, and it is fitted again whenever the interface's shape changes (a
// resized window).
class CameraScaler : public engine::Component {
  public:
    bool maintainWidth = true;
    int adaptPosition = 0;
    float defaultWidth = 2.5f;
    float defaultHeight = 5.0f;
    // The camera when started (its size is the one kept without maintainWidth).
    CameraState startCamera;
    // The fitted camera.
    CameraState camera;

    // The camera fitted to `aspect` (width / height) from `start`.
    [[nodiscard]] static CameraState Adapt(const CameraState& start, float aspect,
                                           bool maintainWidth, int adaptPosition);

    void Start() override;
    void Update() override;

    // Fits the camera to an interface of `designSize` and moves this object to match.
    void Apply(engine::Vec2 designSize);

  private:
    bool started_ = false;
    engine::Vec2 appliedFor_{0, 0};
    engine::Vec2 restPosition_{0, 0};
    engine::Vec2 restScale_{1, 1};
};

// The interface scaler: the interface is the screen divided by one scale factor, taken between
// the width's ratio to the reference (match 0) and the height's (match 1) on a logarithmic scale.
// The design size of the runtime follows it, and every screen-filling root (a root of the old
// design size, or of the reference size when made later) takes the new size.
class CanvasScaler : public engine::Component {
  public:
    engine::Vec2 referenceResolution = kReferenceResolution;
    float matchWidthOrHeight = 0.0f;

    // The widest shape (width / height) the interface is laid out at: a tablet held upright. A
    // wider screen (a landscape window) shows the interface of the widest such part of it,
    // letterboxed, so that the portrait screens keep all their parts in view, none over another.
    static constexpr float kMaxAspect = 0.75f;

    // The interface size for a screen (pixels). A screen or reference without area gives the
    // reference.
    [[nodiscard]] static engine::Vec2 CanvasSize(engine::Vec2 screen, engine::Vec2 reference,
                                                 float match);

    // Applies at once when the screen or the match changed since the last time.
    void Update() override;
    void Apply(engine::Runtime& runtime);

  private:
    engine::Vec2 lastScreen_{0, 0};
    float lastMatch_ = -1.0f;
};

// Chooses the interface scaler's match by the screen's shape: `phoneMatchWidthOrHeight` for
// width / height up to two thirds (phones), `padMatchWidthOrHeight` above (tablets). Chosen when
// started and again when the screen changes shape.
class CanvasScalerAdapt : public engine::Component {
  public:
    static constexpr float kPhoneLimit = 0.6666667f;

    engine::WeakRef<CanvasScaler> canvasScaler;
    float padMatchWidthOrHeight = 0.5f;
    // Phones keep the full reference width: the extra height of tall phones goes to the board.
    float phoneMatchWidthOrHeight = 0.0f;

    [[nodiscard]] static float MatchFor(engine::Vec2 screen, float phoneMatch, float padMatch);

    void Awake() override;
    void Start() override;
    void Update() override;

  private:
    void Choose();
    engine::Vec2 lastScreen_{0, 0};
};

// Places its object at height min + (max - min) * t, t = (main camera's size - 4.65) *
// multiplier clamped to [0, 1]; x is 0. Heights count upwards (the interface's y grows
// downwards, so the object's y is the negated height).
class Lerpos : public engine::Component {
  public:
    float min = 0.0f;
    float max = 0.0f;
    float multiplier = 1.0f;

    [[nodiscard]] static float Height(float orthographicSize, float min, float max,
                                      float multiplier);

    void Start() override;
};

// The persistent root "ScreenAdapter" carrying the interface scaler and its adapter; the first
// call makes it, later calls answer it.
CanvasScaler& InstallScreenAdaptation(engine::Scene& scene);

}  // namespace wumble
