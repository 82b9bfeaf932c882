#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

class RoutineRunner;

namespace routine_detail {

enum class WaitKind : std::uint8_t {
    None,             // runnable: resumed by the next Step
    NextFrame,        // resumed by the first Step of a later frame
    Seconds,          // game time (scaled) reached `deadline`
    SecondsRealtime,  // real time reached `deadline`
    EndOfFrame,       // resumed by StepEndOfFrame
    Until,            // predicate became true
    While,            // predicate became false
};

// What the innermost running coroutine of a routine waits for. Kept in the outermost frame so the
// runner reads it without knowing how deeply the routine is nested.
struct WaitState {
    WaitKind kind = WaitKind::None;
    std::int64_t frame = 0;         // frame in which the wait began
    bool inEndOfFramePass = false;  // began while the end-of-frame pass of `frame` ran
    double deadline = 0.0;
    const std::function<bool()>* predicate = nullptr;  // lives in the waiting frame
};

}  // namespace routine_detail

// A waiting routine: a coroutine that suspends on the awaitables below. Lazily started: it runs
// only once handed to RoutineRunner::Start or awaited by another routine. Move-only; destroying it
// destroys the coroutine frame (and with it every nested routine it is awaiting).
//
// Lambda coroutines must not capture: the captures live in the lambda object, not in the frame.
// Pass what the routine needs as parameters (by value) or make it a member function.
class [[nodiscard]] Routine {
  public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        promise_type* root = this;  // outermost routine of the chain
        Handle parent;              // routine awaiting this one (none for the outermost)
        Handle leaf;                // innermost suspended routine (meaningful in the root only)
        routine_detail::WaitState wait;
        std::exception_ptr error;  // exception that ended a nested routine, rethrown in its parent

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept;
    };

    Routine() = default;
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            Reset();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { Reset(); }

    [[nodiscard]] bool Valid() const { return static_cast<bool>(handle_); }
    // True once the body returned or ended by an exception (or for an empty routine).
    [[nodiscard]] bool Done() const { return !handle_ || handle_.done(); }

    // Awaiting a routine runs it at once until its first suspension; the awaiting routine resumes
    // right after it ends, in the same step. An exception that ends it is rethrown in the awaiter.
    struct Awaiter {
        Handle inner;
        bool await_ready() const noexcept { return !inner || inner.done(); }
        std::coroutine_handle<> await_suspend(Handle outer) noexcept;
        void await_resume() const;
    };
    Awaiter operator co_await() & noexcept { return Awaiter{handle_}; }
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

  private:
    friend class RoutineRunner;
    explicit Routine(Handle h) : handle_(h) {}
    void Reset() {
        if (handle_) {
            handle_.destroy();
            handle_ = {};
        }
    }
    Handle handle_;
};

namespace routine_detail {

// Base of the waiting awaitables: records the wait in the routine's root and suspends.
struct WaitAwaitable {
    WaitState state;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

}  // namespace routine_detail

// Waits `seconds` of game time (scaled by Time::timeScale). Suspended at game time t, the routine
// resumes in the first frame whose Time::time() is >= t + seconds, never in the frame it began
// waiting; 0 (or a negative or NaN value) waits for the next frame.
routine_detail::WaitAwaitable WaitForSeconds(float seconds);
// Same on Time::realtimeSinceStartup(): unaffected by timeScale.
routine_detail::WaitAwaitable WaitForSecondsRealtime(float seconds);
// Resumes in the first step of a later frame.
routine_detail::WaitAwaitable NextFrame();
// Resumes in RoutineRunner::StepEndOfFrame of the current frame (of the next frame when awaited
// from a routine resumed by StepEndOfFrame).
routine_detail::WaitAwaitable WaitForEndOfFrame();

// Waits until the predicate answers true. It is asked at once (no wait when already true), then
// once per frame from the next frame on. An exception from it ends the routine.
class WaitUntil {
  public:
    explicit WaitUntil(std::function<bool()> predicate) : WaitUntil(std::move(predicate), true) {}
    bool await_ready() const { return !predicate_ || predicate_() == expected_; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}

  protected:
    WaitUntil(std::function<bool()> predicate, bool expected)
        : predicate_(std::move(predicate)), expected_(expected) {}

  private:
    std::function<bool()> predicate_;
    bool expected_;
};

// Waits while the predicate answers true (same timing as WaitUntil).
class WaitWhile : public WaitUntil {
  public:
    explicit WaitWhile(std::function<bool()> predicate) : WaitUntil(std::move(predicate), false) {}
};

// Identifies a routine started by a runner. Default-constructed: refers to nothing. Handles stay
// safe to use after the routine ended (they then refer to nothing running).
struct RoutineHandle {
    std::uint64_t id = 0;
    [[nodiscard]] explicit operator bool() const { return id != 0; }
    friend bool operator==(RoutineHandle, RoutineHandle) = default;
};

// Owns and steps a set of routines. Main thread only.
//
// - Start runs the routine synchronously until its first suspension.
// - Step (once per frame, routines phase) resumes every routine whose wait is over, each at most
//   once, and never in the frame in which it began waiting. Routines started during Step are not
//   stepped again in that Step.
// - StepEndOfFrame (after drawing) resumes routines waiting for the end of the frame.
// - Stop/StopAll may be called from anywhere, including from a routine of this runner. A routine
//   stopped while it is running carries on to its next suspension and is destroyed there.
// - An exception escaping a routine is logged and ends that routine only.
// - Destroying the runner destroys every routine it holds; a routine destroying the runner that
//   runs it is destroyed when it next suspends.
// Steady-state steps do not allocate.
class RoutineRunner {
  public:
    RoutineRunner();
    RoutineRunner(const RoutineRunner&) = delete;
    RoutineRunner& operator=(const RoutineRunner&) = delete;
    ~RoutineRunner();

    // Returns a handle that does not refer to a running routine when `routine` is empty, ended
    // before its first suspension, or the runner is being destroyed.
    RoutineHandle Start(Routine routine);
    void Stop(RoutineHandle handle);
    void StopAll();
    void Step();
    void StepEndOfFrame();

    [[nodiscard]] bool IsRunning(RoutineHandle handle) const;
    // Routines that have not ended or been stopped.
    [[nodiscard]] std::size_t Count() const;

    // Called with `context` each time Start takes a routine, before the routine first runs: how
    // the runner's owner learns that it has routines to step. One listener; null removes it.
    using StartListener = void (*)(void* context);
    void SetStartListener(StartListener listener, void* context) {
        startListener_ = listener;
        startContext_ = context;
    }

  private:
    struct Entry {
        std::uint64_t id = 0;
        Routine routine;
        bool running = false;  // inside its resume (possibly deeper in the call stack)
        bool stopRequested = false;
    };

    void Resume(std::size_t index);
    void Release(std::size_t index);
    void Compact();
    [[nodiscard]] const Entry* Find(RoutineHandle handle) const;

    std::vector<Entry> entries_;
    int depth_ = 0;  // nested Start/Step/StepEndOfFrame/Stop calls in progress
    bool stepping_ = false;
    bool endOfFrameStepping_ = false;
    bool destroying_ = false;
    StartListener startListener_ = nullptr;
    void* startContext_ = nullptr;
    // Expires with the runner: a resume that outlives its runner must not touch it afterwards.
    // Made by the first Start, so a runner that never holds a routine (most components' own)
    // allocates nothing.
    std::shared_ptr<bool> alive_;
};

}  // namespace engine
