#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/persistent_singleton.hpp"

namespace engine {
class CanvasGroup;
class GameObject;
class Scene;
class Text;
}  // namespace engine

namespace wumble {

// Short system toasts. Every toast goes to the Android side, which shows it on its UI thread
// (the desktop stand-in hands it back to the game to draw, see ToastView).
class ToastUtils {
  public:
    // Shows `msg` as a short toast; an empty message shows nothing.
    static void show(std::string_view msg);
    // The record keeps the latest this many, so a run without a console does not grow it.
    static constexpr std::size_t kMaxRecorded = 64;

    // The toasts shown since the previous call, oldest first (the console's record).
    [[nodiscard]] static std::vector<std::string> TakeShown();
};

class NativeSample {
  public:
    static void showNativeToast(std::string_view msg);
};

// Draws toasts the way a phone does: one at a time, near the bottom of the screen, each for
// kShowSeconds of real time (a short toast; game time and pauses of the game's clock do not
// stretch it), fading in and out; later toasts wait their turn. At most kMaxWaiting wait; more
// are dropped with a log line, so a burst of calls cannot keep the screen covered for minutes.
class ToastView : public PersistentSingleton<ToastView> {
  public:
    static constexpr float kShowSeconds = 2.0f;
    static constexpr float kFadeSeconds = 0.2f;
    static constexpr std::size_t kMaxWaiting = 8;

    engine::WeakObject panel;
    engine::WeakRef<engine::Text> label;
    engine::WeakRef<engine::CanvasGroup> group;

    void Update() override;

    void Enqueue(std::string text);

    // The toast on screen; empty when none.
    [[nodiscard]] const std::string& showing() const { return showing_; }
    [[nodiscard]] std::size_t waiting() const { return queue_.size(); }

  protected:
    // Hides the panel until the first toast.
    void AwakeInstance() override;

  private:
    void ShowNext();

    std::deque<std::string> queue_;
    std::string showing_;
    double shownAt_ = 0.0;
};

// Builds the toast layer (a persistent root object "ToastView" drawn above everything, which
// never takes pointer hits) and, when the Android side is the desktop stand-in, makes it draw the
// toasts sent there. Answers the view.
ToastView& InstallToastView(engine::Scene& scene);

}  // namespace wumble
