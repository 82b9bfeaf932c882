#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/math.hpp"

namespace engine {

// Easing curves over t in [0, 1]; every curve maps 0 to 0 and 1 to 1. The Back curves overshoot
// (by the usual 1.70158 factor).
enum class Ease : std::uint8_t {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InBack,
    OutBack,
    InOutBack,
};

[[nodiscard]] float EaseValue(Ease ease, float t);

// Restart: each loop plays from the start value to the end value. Yoyo: odd loops play back from
// the end value to the start value.
enum class LoopType : std::uint8_t { Restart, Yoyo };

// How a value type is animated: as up to four float components, each interpolated on its own.
// Specialise for further value types (colours, for instance).
template <typename T>
struct TweenTraits;

template <>
struct TweenTraits<float> {
    static constexpr int kSize = 1;
    static void Write(float v, float* out) { out[0] = v; }
    static float Read(const float* in) { return in[0]; }
};

template <>
struct TweenTraits<Vec2> {
    static constexpr int kSize = 2;
    static void Write(Vec2 v, float* out) {
        out[0] = v.x;
        out[1] = v.y;
    }
    static Vec2 Read(const float* in) { return {in[0], in[1]}; }
};

class TweenManager;

// A weak reference to a tween or sequence of a TweenManager. Every call on a handle whose tween
// has ended (completed, killed, or never made) does nothing, so handles may be kept after the
// tween is gone; a handle must not be used after its manager was destroyed. Setters return the
// handle for chaining and take effect at the tween's next step.
class TweenHandle {
  public:
    TweenHandle() = default;

    [[nodiscard]] bool IsActive() const;
    // Ends the tween. With `complete`, it first jumps to its end (an endless tween to the end of
    // its current loop), running its update and completion callbacks; without, no callback runs.
    void Kill(bool complete = false) const;

    // Tweens ease with OutQuad unless told otherwise; a sequence's timeline is linear.
    TweenHandle& SetEase(Ease ease);
    TweenHandle& SetDelay(float seconds);
    // `loops` < 0: endless. 0 counts as 1. Inside a sequence endless loops count as 1.
    TweenHandle& SetLoops(int loops, LoopType type = LoopType::Restart);
    // True: advances by unscaled frame time (ignores Time::timeScale). Ignored inside a sequence.
    TweenHandle& SetUpdate(bool unscaled);
    // The object the tween animates, for TweenManager::KillTarget.
    TweenHandle& SetTarget(const void* target);
    // The end value is an offset from the start value read when the tween starts.
    TweenHandle& SetRelative(bool relative = true);
    // Called every step after the value was set.
    TweenHandle& OnUpdate(std::function<void()> callback);
    // Called when one or more loops ended in a step.
    TweenHandle& OnStepComplete(std::function<void()> callback);
    // Called once when the tween reaches its end (never for an endless tween unless completed by
    // Kill(true)), after the last OnUpdate and OnStepComplete.
    TweenHandle& OnComplete(std::function<void()> callback);

    friend bool operator==(const TweenHandle&, const TweenHandle&) = default;

  protected:
    friend class TweenManager;
    TweenHandle(TweenManager* manager, std::uint32_t index, std::uint32_t generation)
        : manager_(manager), index_(index), generation_(generation) {}
    template <typename F>
    TweenHandle& With(F&& apply);

    TweenManager* manager_ = nullptr;
    std::uint32_t index_ = 0;
    std::uint32_t generation_ = 0;
};

// A timeline of tweens and callbacks, itself a tween (loops, delay, target, callbacks). A tween
// placed in a sequence is driven by it only, with its own delay, ease and finite loops. Items can
// be added until the sequence's first step; a tween already started, already in a sequence, or
// itself a sequence is refused (logged). Configure a tween before adding it: its delay and loops at
// that moment fix its length on the timeline.
class Sequence : public TweenHandle {
  public:
    Sequence() = default;

    // At the current end of the timeline.
    Sequence& Append(const TweenHandle& tween);
    // At the start of the item added last.
    Sequence& Join(const TweenHandle& tween);
    // At `at` seconds into the timeline.
    Sequence& Insert(float at, const TweenHandle& tween);
    // Extends the timeline by `seconds`.
    Sequence& AppendInterval(float seconds);
    // Callbacks run when a forward pass reaches their time (each loop).
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float at, std::function<void()> callback);

  private:
    friend class TweenManager;
    using TweenHandle::TweenHandle;
};

// Owns the running tweens and advances them once per frame (tweens phase). Main thread only.
//
// Tween records are pooled: once the pool has grown to the number of tweens alive at once,
// creating and stepping tweens allocates nothing beyond what their callbacks' own captures need.
// Callbacks may create and kill tweens, including their own: a tween created during Step first
// advances in the next Step; a killed tween runs no further callback.
//
// Contract with the scene: a tween that animates an object must name it with SetTarget, and the
// object's owner calls KillTarget when the object is destroyed, so that no setter or callback
// reaches it afterwards.
class TweenManager {
  public:
    TweenManager();
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;
    ~TweenManager();

    // Animates from the getter's value at the tween's start to `end` over `duration` seconds.
    template <typename Get, typename Set>
    TweenHandle To(Get getter, Set setter, std::decay_t<std::invoke_result_t<Get&>> end,
                   float duration) {
        using T = std::decay_t<std::invoke_result_t<Get&>>;
        using Traits = TweenTraits<T>;
        std::array<float, 4> to{};
        Traits::Write(end, to.data());
        return Create(
            Traits::kSize, [g = std::move(getter)](float* out) mutable { Traits::Write(g(), out); },
            [s = std::move(setter)](const float* in) mutable { s(Traits::Read(in)); }, nullptr, to,
            duration);
    }

    // Animates from `from` to `to`; no getter needed.
    template <typename T, typename Set>
    TweenHandle FromTo(Set setter, T from, T to, float duration) {
        using Traits = TweenTraits<T>;
        std::array<float, 4> a{};
        std::array<float, 4> b{};
        Traits::Write(from, a.data());
        Traits::Write(to, b.data());
        return Create(
            Traits::kSize, {},
            [s = std::move(setter)](const float* in) mutable { s(Traits::Read(in)); }, &a, b,
            duration);
    }

    Sequence CreateSequence();

    void Step(float scaledDelta, float unscaledDelta);
    // Kills every tween (and sequence item) with this target without callbacks.
    void KillTarget(const void* target);
    // The same for every target of the list, sorted by std::less, in one pass over the tweens
    // (what a released subtree's objects, transforms and components need).
    void KillTargets(std::span<const void* const> sortedTargets);
    void KillAll();

    // Tweens and sequences alive (sequence members included).
    [[nodiscard]] std::size_t ActiveCount() const;
    // Records allocated so far (alive or pooled).
    [[nodiscard]] std::size_t PoolSize() const { return records_.size(); }

  private:
    friend class TweenHandle;
    friend class Sequence;
    struct Record;

    TweenHandle Create(int size, std::function<void(float*)> get,
                       std::function<void(const float*)> set, const std::array<float, 4>* from,
                       const std::array<float, 4>& to, float duration);
    std::uint32_t Allocate();
    [[nodiscard]] Record* Find(std::uint32_t index, std::uint32_t generation) const;
    void Kill(Record& r, bool complete);
    void MarkDead(Record& r);
    void Flush();
    void Advance(Record& r, double position);
    void AdvanceTween(Record& r, double position);
    void AdvanceSequence(Record& r, double position);
    // The loop callbacks an advance earned: onStepComplete once when loops were finished since
    // the last advance, then onComplete once when the last loop is; none after a callback
    // killed the tween.
    void RaiseLoopCallbacks(Record& r, std::int64_t loopsDone, bool done);
    void MoveTimeline(Record& seq, double from, double to);
    void Rewind(Record& seq);
    void AddItem(Record& seq, double at, const TweenHandle* tween, std::function<void()> callback);

    std::vector<std::unique_ptr<Record>> records_;
    std::vector<std::uint32_t> free_;
    struct Slot {
        std::uint32_t index;
        std::uint32_t generation;
    };
    std::vector<Slot> active_;          // top-level tweens and sequences, in creation order
    std::vector<std::uint32_t> dying_;  // killed, recycled when no callback is running
    int depth_ = 0;
};

}  // namespace engine
