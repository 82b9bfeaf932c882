#include "engine/runtime/runtime.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "engine/core/main_queue.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/ui/layout.hpp"

namespace engine {

namespace {
Runtime* g_current = nullptr;

// Background colour behind the scene's graphics (what shows where nothing is drawn).
constexpr Color kClearColor = Color::Black();

// A mouse is over the window all the time; a finger (and the scripted pointer, which stands for
// one) only while it touches the screen and in the frames of its events. So a frame without touch
// does no hit test at all.
PointerSample ToSample(const PointerState& pointer, bool mouse) {
    PointerSample sample;
    sample.position = pointer.position;
    sample.down = pointer.down;
    sample.held = pointer.held;
    sample.up = pointer.up;
    sample.present = mouse || pointer.held || pointer.down || pointer.up || pointer.moved;
    return sample;
}
}  // namespace

Runtime* Runtime::Current() {
    return g_current;
}

Runtime::Runtime(RuntimeOptions options)
    : options_(std::move(options)),
      scene_(std::make_unique<Scene>()),
      events_(std::make_unique<EventSystem>(*scene_)),
      previous_(g_current) {
    g_current = this;
    scene_->runtime_ = this;
    // A runtime starts a new time line: frame count, game time and time scale as in a new process.
    Time::Instance().Reset();
    steadyStart_ = SteadySeconds();
    if (options_.virtualClock) {
        // The virtual clock keeps the zone of the clock it replaces (the local zone, unless a
        // test chose one), with its daylight saving dates, at whatever instant it is moved to.
        std::int64_t start = 0;
        UtcOffsetRule zone;
        if (options_.virtualStartUtcMs) {
            start = *options_.virtualStartUtcMs;
            zone = Clock::Instance().source().OffsetRule();
        } else {
            // The one read of the system's time: the virtual day starts now, in the local zone,
            // at the start of the current second. The game keeps times as local date-time texts
            // to the second, so a start within a second would let a seeded run depend on the
            // millisecond it began.
            const SystemClockSource system;
            start = system.UtcMilliseconds() / 1000 * 1000;
            zone = system.OffsetRule();
        }
        auto manual = std::make_unique<ManualClockSource>(start, std::move(zone));
        manualClock_ = manual.get();
        Clock::Instance().SetSource(std::move(manual));
    }
    scene_->AddReleaseListener([this](GameObject& root) { KillTweensOf(root); });
}

void Runtime::EnsureFonts() {
    // Opened at the first draw: scripts that never draw do not pay for the fonts.
    if (fontsTried_) {
        return;
    }
    fontsTried_ = true;
    std::string error;
    fonts_ = FontSet::Create(&error);
    if (fonts_ == nullptr) {
        log::Warn("runtime: no fonts, texts are not drawn: " + error);
    }
    renderer_.SetFonts(fonts_.get());
}

Runtime::~Runtime() {
    // The scene goes while this runtime is still current: OnDestroy hooks may reach it.
    events_.reset();
    scene_.reset();
    // Only the source this runtime installed goes back to the system's: a runtime made after this
    // one may have installed its own since.
    if (manualClock_ != nullptr && &Clock::Instance().source() == manualClock_) {
        Clock::Instance().SetSource(std::make_unique<SystemClockSource>());
        manualClock_ = nullptr;
    }
    if (g_current == this) {
        g_current = previous_;
    }
}

bool Runtime::OpenWindow(std::string& error) {
    if (window_ != nullptr) {
        return true;
    }
    WindowOptions windowOptions;
    windowOptions.width = options_.windowWidth;
    windowOptions.height = options_.windowHeight;
    windowOptions.title = options_.windowTitle;
    windowOptions.designSize = options_.designSize;
    windowOptions.accelerated = options_.renderer != RendererChoice::Software;
    window_ = Window::Create(windowOptions, &error);
    if (window_ == nullptr) {
        return false;
    }
    frameRenderer_ = CreateWindowRenderer(*window_, options_.renderer);
    return true;
}

void Runtime::SetFrameRenderer(std::unique_ptr<FrameRenderer> renderer) {
    frameRenderer_ = std::move(renderer);
}

std::string Runtime::rendererName() const {
    return frameRenderer_ != nullptr ? frameRenderer_->name() : "software";
}

Vec2 Runtime::screenSize() const {
    if (window_ != nullptr && window_->outputWidth() > 0 && window_->outputHeight() > 0) {
        return {static_cast<float>(window_->outputWidth()),
                static_cast<float>(window_->outputHeight())};
    }
    return {static_cast<float>(options_.windowWidth), static_cast<float>(options_.windowHeight)};
}

void Runtime::SetDesignSize(Vec2 size) {
    if (!(size.x > 0 && size.y > 0)) {
        return;
    }
    options_.designSize = size;
    if (window_ != nullptr) {
        window_->SetDesignSize(size);
    }
}

void Runtime::KillTweensOf(GameObject& root) {
    tweenTargets_.clear();
    root.VisitDepthFirst([this](GameObject& object) {
        tweenTargets_.push_back(&object);
        tweenTargets_.push_back(&object.transform());
        for (const auto& component : object.components()) {
            tweenTargets_.push_back(component.get());
        }
    });
    std::sort(tweenTargets_.begin(), tweenTargets_.end(), std::less<>());
    tweens_.KillTargets(tweenTargets_);
}

void Runtime::AdvanceVirtual(std::int64_t frames, double seconds) {
    virtualFrames_ += frames;
    virtualExtraSeconds_ += seconds;
    // Whole frames count exactly (60 are one second); the wall clock follows the virtual time
    // rounded to the millisecond, so it never drifts from it.
    virtualSeconds_ = static_cast<double>(virtualFrames_) / 60.0 + virtualExtraSeconds_;
    const auto wallMs = static_cast<std::int64_t>(std::llround(virtualSeconds_ * 1000.0));
    manualClock_->Advance(wallMs - virtualWallMs_);
    virtualWallMs_ = wallMs;
}

void Runtime::Step(float dt) {
    if (!std::isfinite(dt) || dt < 0.0f) {
        dt = 0.0f;
    }
    double realNow = 0.0;
    if (manualClock_ != nullptr) {
        AdvanceVirtual(0, static_cast<double>(dt));
        realNow = virtualSeconds_;
    } else {
        realNow = SteadySeconds() - steadyStart_;
    }
    RunFrame(dt, realNow);
}

void Runtime::StepVirtualFrame() {
    if (manualClock_ == nullptr) {
        Step(kVirtualFrameSeconds);
        return;
    }
    // Exactly 1/60 s of virtual time, so that 60 frames are one second of the wall clock.
    AdvanceVirtual(1, 0.0);
    RunFrame(kVirtualFrameSeconds, virtualSeconds_);
}

void Runtime::RunFrame(float dt, double realNow) {
    // The frame's changes to the store reach storage in one commit, made before the frame is
    // shown and when it ends: nothing outside sees the frame before what it stored is kept.
    PrefStore& store = Prefs();
    const PrefGroup group(store);
    Time& time = Time::Instance();
    time.BeginFrame(dt, realNow);
    GatherInput();
    events_->Process(ToSample(input_.pointer, window_ != nullptr));
    scene_->RunStarts();
    scene_->RunUpdates();
    scene_->RunRoutines();
    tweens_.Step(time.deltaTime(), time.unscaledDeltaTime());
    MainQueue::Instance().Drain();
    scene_->FlushDestroyed();
    // Layout groups place their children once the frame's changes are in, before anything reads
    // positions for drawing or for the next frame's hit tests.
    UpdateLayouts(*scene_);
    if (frameRenderer_ != nullptr) {
        (void)store.Commit();
        Draw();
    }
    scene_->RunEndOfFrameRoutines();
}

void Runtime::GatherInput() {
    if (window_ != nullptr) {
        input_ = sdlInput_.Poll(*window_);
    } else {
        input_ = scripted_.TakeFrame();
    }
    if (input_.quitRequested) {
        quitRequested_ = true;
    }
    if (input_.focusLost) {
        Focus(false);
    }
    if (input_.paused) {
        Pause();
    }
    if (input_.resumed) {
        Resume();
    }
    if (input_.focusGained) {
        Focus(true);
    }
}

void Runtime::Draw() {
    EnsureFonts();
    drawList_.Clear();
    uiRenderer_.Build(*scene_, drawList_);
    frameRenderer_->DrawFrame(drawList_, options_.designSize, fonts_.get());
}

const Bitmap& Runtime::RenderFrame() {
    // A screenshot is always at the design size, with or without a window.
    EnsureFonts();
    drawList_.Clear();
    uiRenderer_.Build(*scene_, drawList_);
    const int width = std::max(1, static_cast<int>(std::lround(options_.designSize.x)));
    const int height = std::max(1, static_cast<int>(std::lround(options_.designSize.y)));
    if (frame_.width() != width || frame_.height() != height) {
        frame_ = Bitmap(width, height);
    }
    renderer_.Render(drawList_, frame_, 1.0f, kClearColor);
    return frame_;
}

bool Runtime::Screenshot(const std::string& path) {
    return WritePng(RenderFrame(), path);
}

bool Runtime::MoveWallClock(std::int64_t milliseconds) {
    if (manualClock_ == nullptr) {
        return false;
    }
    manualClock_->Advance(milliseconds);
    return true;
}

void Runtime::ScriptPointerDown(Vec2 position) {
    scripted_.Press(position);
}

void Runtime::ScriptPointerMove(Vec2 position) {
    scripted_.Move(position);
}

void Runtime::ScriptPointerUp(Vec2 position) {
    scripted_.Release(position);
}

void Runtime::ScriptBackKey() {
    scripted_.Back();
}

bool Runtime::Pause() {
    if (paused_) {
        return false;
    }
    paused_ = true;
    // A pause takes the pointer away: no press may stay open while the game is away.
    events_->CancelPointer();
    Focus(false);
    scene_->SendApplicationPause(true);
    return true;
}

bool Runtime::Resume() {
    if (!paused_) {
        return false;
    }
    paused_ = false;
    scene_->SendApplicationPause(false);
    Focus(true);
    return true;
}

void Runtime::Focus(bool focused) {
    if (focused_ == focused) {
        return;
    }
    focused_ = focused;
    scene_->SendApplicationFocus(focused);
}

void Runtime::Quit() {
    quitRequested_ = true;
    if (quitDelivered_) {
        return;
    }
    quitDelivered_ = true;
    scene_->SendApplicationQuit();
}

void Runtime::RunRealtime(const std::atomic<bool>& stop, std::optional<std::int64_t> frameLimit) {
    using namespace std::chrono;
    // Frames are paced at about 60 per second at most; with a window, Present also waits for
    // vsync where the display offers it.
    constexpr double kFrame = 1.0 / 60.0;
    double last = SteadySeconds();
    std::int64_t frames = 0;
    while (!stop.load() && !quitRequested_ && (!frameLimit || frames < *frameLimit)) {
        const double frameStart = SteadySeconds();
        const auto dt = static_cast<float>(
            std::clamp(frameStart - last, 0.0, static_cast<double>(kMaxFrameSeconds)));
        last = frameStart;
        Step(dt);
        if (frameLimit && ++frames >= *frameLimit) {
            break;  // the last frame waits for nothing
        }
        const double spent = SteadySeconds() - frameStart;
        if (spent < kFrame) {
            std::this_thread::sleep_for(duration<double>(kFrame - spent));
        }
    }
    Quit();
}

}  // namespace engine
