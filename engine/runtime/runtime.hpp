#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/core/math.hpp"
#include "engine/input/input.hpp"
#include "engine/input/sdl_input.hpp"
#include "engine/render/bitmap.hpp"
#include "engine/render/draw_list.hpp"
#include "engine/render/font_set.hpp"
#include "engine/render/frame_renderer.hpp"
#include "engine/render/software_renderer.hpp"
#include "engine/render/window.hpp"
#include "engine/scene/scene.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/event_system.hpp"
#include "engine/ui/ui_renderer.hpp"

namespace engine {

struct RuntimeOptions {
    // The window that OpenWindow opens (client area, in screen units); it shows every frame
    // letterboxed. Without one the runtime is headless and draws only for screenshots.
    int windowWidth = 450;
    int windowHeight = 800;
    std::string windowTitle = "Wumble";
    // Every frame is driven by the caller's frame time on a virtual time line: real time
    // (realtimeSinceStartup) and the wall clock move only with the frames. While the runtime
    // lives, Clock::Instance() reads a ManualClockSource that starts at `virtualStartUtcMs`, or at
    // the system's time read once when that is not given; its UTC offsets follow the zone of
    // the clock in force before it (the local zone's standard and daylight time) at every
    // instant it is moved to. When the runtime goes, the clock reads the system source again.
    bool virtualClock = false;
    std::optional<std::int64_t> virtualStartUtcMs;
    // The design resolution that pointer positions, draw lists and screenshots use.
    Vec2 designSize{720, 1280};
    // The window's backend (see FrameRenderer); headless runs and screenshots always draw with
    // the software rasterizer.
    RendererChoice renderer = RendererChoice::Auto;
};

// The frame loop: owns the scene, the tweens, the pointer event system and the backends (the
// software renderer, and an SDL window and SDL input when asked for). Main thread only.
//
// One Step(dt) runs, in this order: Time::BeginFrame → gather input (SDL events or the scripted
// pointer) → route pointer events → Start of pending components → Update → routines → tweens →
// MainQueue drain (results of background work) → deferred destroys → draw (only with a frame
// renderer: the window's or one handed in; screenshots draw between frames) → end-of-frame
// routines. The frame is one group of the preference store's commits (PrefStore::BeginGroup),
// committed before the draw and at the frame's end.
//
// Tweens whose target is an object, its transform or one of its components are killed when the
// scene releases that object. A steady frame allocates nothing on the heap.
class Runtime {
  public:
    static constexpr float kVirtualFrameSeconds = 1.0f / 60.0f;
    // Longest frame time handed to the game in real-time modes (after a stall, the debugger...).
    static constexpr float kMaxFrameSeconds = 0.1f;

    explicit Runtime(RuntimeOptions options = {});
    // The runtime that lives now (the latest constructed), for components that reach the frame
    // loop's services (tweens, input); nullptr when none.
    [[nodiscard]] static Runtime* Current();
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;
    ~Runtime();

    // Opens the window asked for in the options. False (and a reason in `error`) when there is
    // no display or SDL cannot open one; the runtime then stays headless.
    bool OpenWindow(std::string& error);
    [[nodiscard]] bool hasWindow() const { return window_ != nullptr; }
    // The backend that shows the frames: the window's, or one handed in (a headless runtime with
    // one draws every frame into it, as a window would). Nullptr: frames are not drawn.
    void SetFrameRenderer(std::unique_ptr<FrameRenderer> renderer);
    [[nodiscard]] FrameRenderer* frameRenderer() const { return frameRenderer_.get(); }
    // The name of the renderer the frames are drawn with: the backend's, or "software" headless.
    [[nodiscard]] std::string rendererName() const;

    [[nodiscard]] Scene& scene() { return *scene_; }
    [[nodiscard]] TweenManager& tweens() { return tweens_; }
    [[nodiscard]] EventSystem& events() { return *events_; }
    [[nodiscard]] const RuntimeOptions& options() const { return options_; }
    // The input gathered for the current frame.
    [[nodiscard]] const InputFrame& input() const { return input_; }

    // The screen the interface adapts to: the window's drawable in pixels, or the window size
    // asked for in the options while headless.
    [[nodiscard]] Vec2 screenSize() const;
    // Changes the design resolution that pointer positions, draw lists and screenshots use (the
    // window letterboxes the new size). Ignored unless both sides are positive.
    void SetDesignSize(Vec2 size);

    // One frame of `dt` unscaled seconds. In virtual-clock mode real time and the wall clock move
    // by `dt`; otherwise real time is read from the steady clock.
    void Step(float dt);
    // One frame of exactly 1/60 s of virtual time.
    void StepVirtualFrame();

    // Moves the virtual wall clock only (game and real time stay). False without a virtual clock.
    bool MoveWallClock(std::int64_t milliseconds);
    [[nodiscard]] bool virtualClock() const { return manualClock_ != nullptr; }

    // Scripted pointer and keys, in design coordinates: delivered by the next frame's gather.
    // Each frame carries one pointer state, so a press and its release need a frame each. The
    // scripted pointer is a finger: it hovers (and is hit-tested) only while it touches and in
    // the frames of its events.
    void ScriptPointerDown(Vec2 position);
    void ScriptPointerMove(Vec2 position);
    void ScriptPointerUp(Vec2 position);
    void ScriptBackKey();

    // Application life cycle, delivered to the scene at once. Pause hands OnApplicationFocus(false)
    // then OnApplicationPause(true); Resume the reverse. Each answers false when the application
    // already was in that state (nothing is delivered then). Quit delivers OnApplicationQuit once.
    bool Pause();
    bool Resume();
    void Focus(bool focused);
    void Quit();
    [[nodiscard]] bool paused() const { return paused_; }
    [[nodiscard]] bool quitDelivered() const { return quitDelivered_; }
    // Set when the window asked to close or Quit was called.
    [[nodiscard]] bool quitRequested() const { return quitRequested_; }

    // Draws the current state of the scene with the software renderer, at the design size.
    [[nodiscard]] const Bitmap& RenderFrame();
    // Draws the current frame into a PNG file. False (and a log line) when it cannot be written.
    bool Screenshot(const std::string& path);

    // Runs frames in real time (vsync-paced with a window, else about 60 per second) until the
    // window closes, Quit is called, `stop` becomes true or `frameLimit` frames have run (when
    // given); then delivers Quit.
    void RunRealtime(const std::atomic<bool>& stop,
                     std::optional<std::int64_t> frameLimit = std::nullopt);

  private:
    void RunFrame(float dt, double realNow);
    void GatherInput();
    void Draw();
    void KillTweensOf(GameObject& root);
    void AdvanceVirtual(std::int64_t frames, double seconds);
    void EnsureFonts();

    RuntimeOptions options_;
    TweenManager tweens_;
    // Scratch of KillTweensOf: what a released subtree's tweens may target.
    std::vector<const void*> tweenTargets_;
    // After the tweens and their scratch: released objects kill their tweens while the scene goes.
    // The event system observes the scene, so it goes first.
    std::unique_ptr<Scene> scene_;
    std::unique_ptr<EventSystem> events_;
    std::unique_ptr<FontSet> fonts_;  // observed by the renderer
    bool fontsTried_ = false;
    SoftwareRenderer renderer_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<FrameRenderer> frameRenderer_;  // observes the window, so it goes first
    SdlInput sdlInput_;
    UiRenderer uiRenderer_;
    DrawList drawList_;
    Bitmap frame_;

    InputFrame input_;
    InputCollector scripted_;

    ManualClockSource* manualClock_ = nullptr;  // owned by Clock::Instance() while we live
    std::int64_t virtualFrames_ = 0;
    double virtualExtraSeconds_ = 0.0;
    double virtualSeconds_ = 0.0;
    std::int64_t virtualWallMs_ = 0;
    double steadyStart_ = 0.0;

    bool paused_ = false;
    bool focused_ = true;
    bool quitDelivered_ = false;
    bool quitRequested_ = false;
    Runtime* previous_ = nullptr;
};

}  // namespace engine
