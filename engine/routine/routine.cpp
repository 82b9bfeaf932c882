/*
 * Drives chains of nested coroutines from a per-frame loop. A suspending routine's awaitable
 * writes its wait and the innermost handle into the outermost promise; the runner reads that
 * promise to decide when to resume, then jumps straight to the innermost frame. Resumed code may
 * start, stop or destroy routines, or the runner itself. Three guards cover this: depth_ postpones
 * removal so indexes into entries_ stay valid, running marks frames on the call stack that must
 * not be freed, and alive_ tells a returning call whether its runner still exists.
 */
#include "engine/routine/routine.hpp"

#include <algorithm>
#include <cmath>

#include <spdlog/spdlog.h>

#include "engine/core/time.hpp"

namespace engine {

namespace {

std::uint64_t NextRoutineId() {
    // Unique across runners, so a handle of one runner never names a routine of another.
    static std::uint64_t next = 0;
    // Pre-increment makes the first id 1, because 0 is the handle that refers to nothing.
    return ++next;
}

void LogException(std::exception_ptr error) {
    try {
        std::rethrow_exception(std::move(error));
    } catch (const std::exception& e) {
        spdlog::error("Routine ended by an exception: {}", e.what());
    } catch (...) {
        spdlog::error("Routine ended by an exception of unknown type");
    }
}

float NonNegative(float seconds) {
    // NaN fails the comparison and becomes 0 too; a NaN deadline would never compare as reached,
    // so the routine would wait forever.
    return seconds > 0.0f ? seconds : 0.0f;
}

}  // namespace

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.parent) {
        // The ended routine hands control back to its awaiter within the same resume, so the root
        // must name the awaiter as the innermost one again.
        p.root->leaf = p.parent;
        return p.parent;
    }
    // The outermost routine has nobody to continue, so control returns to the runner's Resume,
    // which sees done() and releases the frame.
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() noexcept {
    if (parent) {
        // Kept until the awaiting routine continues, where Awaiter::await_resume throws it again;
        // an outermost routine has no awaiter, so its exception is logged instead.
        error = std::current_exception();
    } else {
        LogException(std::current_exception());
    }
}

std::coroutine_handle<> Routine::Awaiter::await_suspend(Handle outer) noexcept {
    promise_type& in = inner.promise();
    // The root is handed down level by level: if A awaits B and B awaits C, C copies A from B, and
    // a wait made in C lands in A's promise.
    in.root = outer.promise().root;
    in.parent = outer;
    in.root->leaf = inner;
    in.root->wait = {};
    return inner;
}

void Routine::Awaiter::await_resume() const {
    if (inner && inner.promise().error) {
        // Empties the stored error while throwing, so the inner promise no longer holds the
        // exception.
        std::rethrow_exception(std::exchange(inner.promise().error, {}));
    }
}

namespace routine_detail {

void WaitAwaitable::await_suspend(Routine::Handle h) const noexcept {
    const Time& time = Time::Instance();
    Routine::promise_type* root = h.promise().root;
    root->leaf = h;
    root->wait = state;
    // Step compares this stamp with the current frame to keep a wait from ending in the frame it
    // began.
    root->wait.frame = time.frameCount();
    // `deadline` holds the duration until the wait begins.
    if (state.kind == WaitKind::Seconds) {
        // The clock is read at suspension, not when the awaitable was made: a 2 second wait
        // suspended at time 10.5 gets deadline 12.5.
        root->wait.deadline += time.time();
    } else if (state.kind == WaitKind::SecondsRealtime) {
        root->wait.deadline += time.realtimeSinceStartup();
    }
}

}  // namespace routine_detail

routine_detail::WaitAwaitable WaitForSeconds(float seconds) {
    routine_detail::WaitAwaitable a;
    a.state.kind = routine_detail::WaitKind::Seconds;
    a.state.deadline = static_cast<double>(NonNegative(seconds));
    return a;
}

routine_detail::WaitAwaitable WaitForSecondsRealtime(float seconds) {
    routine_detail::WaitAwaitable a;
    a.state.kind = routine_detail::WaitKind::SecondsRealtime;
    a.state.deadline = static_cast<double>(NonNegative(seconds));
    return a;
}

routine_detail::WaitAwaitable NextFrame() {
    routine_detail::WaitAwaitable a;
    a.state.kind = routine_detail::WaitKind::NextFrame;
    return a;
}

routine_detail::WaitAwaitable WaitForEndOfFrame() {
    routine_detail::WaitAwaitable a;
    a.state.kind = routine_detail::WaitKind::EndOfFrame;
    return a;
}

void WaitUntil::await_suspend(Routine::Handle h) const noexcept {
    Routine::promise_type* root = h.promise().root;
    root->leaf = h;
    root->wait = {};
    root->wait.kind = expected_ ? routine_detail::WaitKind::Until : routine_detail::WaitKind::While;
    root->wait.frame = Time::Instance().frameCount();
    // Points into this awaitable, which stays in the suspended coroutine's frame until it resumes
    // or is destroyed, so the pointer must not be used after either.
    root->wait.predicate = &predicate_;
}

RoutineRunner::RoutineRunner() = default;

RoutineRunner::~RoutineRunner() {
    // Set first, so that frame destructors calling back find Start refusing new routines and
    // Compact leaving entries_ alone.
    destroying_ = true;
    if (alive_ != nullptr) {
        *alive_ = false;
    }
    for (Entry& e : entries_) {
        if (e.running) {
            // Its resume is still on the call stack; that resume destroys the frame.
            e.routine.handle_ = {};
        }
    }
    // Destroy in reverse start order; a frame's destructors may still call Stop or Start.
    while (!entries_.empty()) {
        // Taken out of entries_ before it dies at the end of the iteration, so callbacks from its
        // destructors meet a vector that no longer holds it.
        Routine doomed = std::move(entries_.back().routine);
        entries_.pop_back();
    }
}

RoutineHandle RoutineRunner::Start(Routine routine) {
    if (!routine.Valid() || routine.Done() || destroying_) {
        return {};
    }
    Routine::promise_type& p = routine.handle_.promise();
    p.root = &p;
    p.leaf = routine.handle_;
    p.wait = {};
    const std::uint64_t id = NextRoutineId();
    entries_.push_back(Entry{id, std::move(routine), false, false});
    if (alive_ == nullptr) {
        alive_ = std::make_shared<bool>(true);
    }
    if (startListener_ != nullptr) {
        startListener_(startContext_);
    }
    // A local copy keeps the flag readable after the runner, and its alive_ member, are gone.
    const std::shared_ptr<bool> alive = alive_;
    ++depth_;
    Resume(entries_.size() - 1);
    if (!*alive) {
        return {};
    }
    --depth_;
    Compact();
    return RoutineHandle{id};
}

void RoutineRunner::Resume(std::size_t index) {
    Routine::Handle root = entries_[index].routine.handle_;
    entries_[index].running = true;
    const std::shared_ptr<bool> alive = alive_;
    // Continues the innermost routine; the ones awaiting it follow through FinalAwaiter as each
    // nested one ends.
    root.promise().leaf.resume();
    if (!*alive) {
        // The destructor dropped its handle to this running frame without destroying it, so this
        // call must free it.
        root.destroy();
        return;
    }
    // Looked up again by index: the routine may have called Start, and a growing vector moves its
    // entries.
    Entry& e = entries_[index];
    e.running = false;
    if (e.stopRequested || root.done()) {
        Release(index);
    }
}

void RoutineRunner::Release(std::size_t index) {
    Entry& e = entries_[index];
    e.stopRequested = true;
    // Moving the routine out first leaves the entry invalid, so a Stop from the frame's
    // destructors does not release it twice.
    Routine doomed = std::move(e.routine);
    // `doomed` dies here: the frame's destructors may call back into this runner, whose entries
    // stay in place until the outermost call compacts them.
    ++depth_;
    doomed = Routine();
    --depth_;
}

void RoutineRunner::Compact() {
    if (depth_ != 0 || destroying_) {
        return;
    }
    // Erasing shifts later entries, hence the wait for depth_ 0, when no loop or resume still
    // holds an index.
    std::erase_if(entries_, [](const Entry& e) { return !e.routine.Valid() && !e.running; });
}

void RoutineRunner::Stop(RoutineHandle handle) {
    if (!handle) {
        return;
    }
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        Entry& e = entries_[i];
        if (e.id != handle.id) {
            continue;
        }
        if (e.running) {
            // An executing frame cannot be destroyed; Resume, or Step after a predicate, acts on
            // the flag once control returns.
            e.stopRequested = true;
        } else if (e.routine.Valid()) {
            Release(i);
            Compact();
        }
        return;
    }
}

void RoutineRunner::StopAll() {
    ++depth_;
    // The size is read afresh each time, so routines started by destructors during the loop are
    // stopped as well.
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        if (entries_[i].running) {
            entries_[i].stopRequested = true;
        } else if (entries_[i].routine.Valid()) {
            Release(i);
        }
    }
    --depth_;
    Compact();
}

void RoutineRunner::Step() {
    if (stepping_ || destroying_ || entries_.empty()) {
        return;
    }
    using routine_detail::WaitKind;
    const Time& time = Time::Instance();
    const std::int64_t frame = time.frameCount();
    stepping_ = true;
    ++depth_;
    const std::shared_ptr<bool> alive = alive_;
    // Fixed before the loop, so routines appended meanwhile wait for a later Step; depth_
    // guarantees the list does not shrink below it.
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && *alive; ++i) {
        Entry& e = entries_[i];
        if (!e.routine.Valid() || e.running || e.stopRequested) {
            continue;
        }
        const routine_detail::WaitState& w = e.routine.handle_.promise().wait;
        // A zero-second wait begun in frame 7 has already met its deadline, but 7 >= 7 skips it
        // until frame 8. A routine with no recorded wait is exempt from the frame test.
        if (w.kind == WaitKind::EndOfFrame || (w.kind != WaitKind::None && w.frame >= frame)) {
            continue;
        }
        // A predicate runs inside the routine's frame: while it runs the entry counts as
        // running, so a Stop or the runner's destruction from within it cannot free the frame.
        const Routine::Handle root = e.routine.handle_;
        e.running = true;
        bool ready = false;
        bool failed = false;
        try {
            switch (w.kind) {
                case WaitKind::None:
                case WaitKind::NextFrame:
                    ready = true;
                    break;
                case WaitKind::Seconds:
                    ready = time.time() >= w.deadline;
                    break;
                case WaitKind::SecondsRealtime:
                    ready = time.realtimeSinceStartup() >= w.deadline;
                    break;
                case WaitKind::Until:
                    ready = (*w.predicate)();
                    break;
                case WaitKind::While:
                    ready = !(*w.predicate)();
                    break;
                case WaitKind::EndOfFrame:
                    break;
            }
        } catch (...) {
            LogException(std::current_exception());
            failed = true;
        }
        if (!*alive) {
            root.destroy();  // the predicate destroyed the runner
            return;
        }
        entries_[i].running = false;
        if (failed || entries_[i].stopRequested) {
            // A predicate that throws here ends the routine without resuming it, so the routine's
            // own catch blocks do not see the exception; its locals are still destroyed.
            Release(i);
        } else if (ready) {
            Resume(i);
        }
    }
    if (!*alive) {
        // The runner's members no longer exist, so the counters below must not be touched.
        return;
    }
    --depth_;
    stepping_ = false;
    Compact();
}

void RoutineRunner::StepEndOfFrame() {
    if (endOfFrameStepping_ || destroying_ || entries_.empty()) {
        return;
    }
    const std::int64_t frame = Time::Instance().frameCount();
    endOfFrameStepping_ = true;
    ++depth_;
    const std::shared_ptr<bool> alive = alive_;
    const std::size_t count = entries_.size();
    for (std::size_t i = 0; i < count && *alive; ++i) {
        Entry& e = entries_[i];
        if (!e.routine.Valid() || e.running || e.stopRequested) {
            continue;
        }
        const routine_detail::WaitState& w = e.routine.handle_.promise().wait;
        // A wait begun during Step of frame 7 is resumed by the pass of frame 7. One begun by a
        // routine this pass resumed carries the flag and is held until frame 8, even if the pass
        // is called again in frame 7.
        if (w.kind != routine_detail::WaitKind::EndOfFrame ||
            (w.inEndOfFramePass && w.frame >= frame)) {
            continue;
        }
        Resume(i);
        if (*alive && entries_[i].routine.Valid()) {
            routine_detail::WaitState& next = entries_[i].routine.handle_.promise().wait;
            // Set after the resume because suspending overwrites the whole wait state, which
            // clears the flag.
            next.inEndOfFramePass = next.kind == routine_detail::WaitKind::EndOfFrame;
        }
    }
    if (!*alive) {
        return;
    }
    --depth_;
    endOfFrameStepping_ = false;
    Compact();
}

// The result points into entries_, so it is good only until the list next changes.
const RoutineRunner::Entry* RoutineRunner::Find(RoutineHandle handle) const {
    if (!handle) {
        return nullptr;
    }
    for (const Entry& e : entries_) {
        if (e.id == handle.id) {
            return &e;
        }
    }
    return nullptr;
}

bool RoutineRunner::IsRunning(RoutineHandle handle) const {
    const Entry* e = Find(handle);
    // A released entry can linger until Compact, and a stopped routine may still be executing;
    // both count as not running.
    return e != nullptr && e->routine.Valid() && !e->stopRequested;
}

std::size_t RoutineRunner::Count() const {
    return static_cast<std::size_t>(
        std::count_if(entries_.begin(), entries_.end(),
                      [](const Entry& e) { return e.routine.Valid() && !e.stopRequested; }));
}

}  // namespace engine
