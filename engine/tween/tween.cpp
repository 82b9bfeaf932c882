/*
 * Moves values of up to four floats from a start to an end over time, alone or on the timeline of
 * a sequence. Records are pooled and reached by index plus generation, so a handle to a dead or
 * reused record finds nothing. Step advances top-level records and a sequence advances its
 * children; both paths run setters and callbacks, which may create or kill tweens. Killing
 * therefore only marks a record, and Flush recycles it once depth_ is back at zero, when no
 * running call still uses it.
 */
#include "engine/tween/tween.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <spdlog/spdlog.h>

namespace engine {

namespace {

constexpr float kBack = 1.70158f;
constexpr float kPi = 3.14159265358979f;
// Positions are sums of frame times; a point this close to a boundary counts as reached, so an
// end computed by a different sum (a sequence member's end, a completion jump) is not missed.
constexpr double kEpsilon = 1e-6;

float Clamp01(float t) {
    return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
}

// Where a position (after the delay) falls in a run of loops of one duration each.
struct Location {
    std::int64_t loop = 0;  // 0-based loop the position is in
    double local = 0.0;     // seconds into that loop
    bool done = false;      // past the end of the last loop
    std::int64_t loopsDone = 0;
};

// With duration 2 and 3 loops, q = 5 gives loop 2 and local 1. q = 6 is done and gives loop 2 with
// local 2, not loop 3 with local 0, so the value rests on the end of the last loop. Negative
// `loops` means endless, which is never done.
Location Locate(double q, double duration, int loops) {
    Location at;
    if (loops > 0 && (duration <= 0.0 || q >= duration * loops - kEpsilon)) {
        at.loop = loops - 1;
        at.local = duration;
        at.done = true;
        at.loopsDone = loops;
        return at;
    }
    // Only endless runs of zero length get here; they stay in loop 0, and the division below never
    // sees a zero.
    if (duration <= 0.0) {
        return at;
    }
    const double k = std::floor((q + kEpsilon) / duration);
    // Converting a double beyond the integer's range is undefined behaviour, so the count is
    // capped before the cast.
    at.loop = k < static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2)
                  ? static_cast<std::int64_t>(k)
                  : std::numeric_limits<std::int64_t>::max() / 2;
    // The tolerance can leave a tiny negative remainder, which the clamp removes: q = 1.9999999
    // with duration 2 counts as loop 1, local 0.
    at.local = std::clamp(q - k * duration, 0.0, duration);
    at.loopsDone = at.loop;
    return at;
}

// Runs a callback held in `slot`, which the callback itself may replace or which may be cleared
// while it runs: the slot never destroys the running callable.
void Invoke(std::function<void()>& slot) {
    if (!slot) {
        return;
    }
    std::function<void()> running;
    running.swap(slot);
    running();
    // An empty slot gets its callable back so it can run again on a later step or loop; a filled
    // one holds a replacement set during the call, and that one stays.
    if (!slot) {
        slot.swap(running);
    }
}

}  // namespace

float EaseValue(Ease ease, float t) {
    t = Clamp01(t);
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::InSine:
            return 1.0f - std::cos(t * kPi / 2.0f);
        case Ease::OutSine:
            return std::sin(t * kPi / 2.0f);
        case Ease::InOutSine:
            return -(std::cos(kPi * t) - 1.0f) / 2.0f;
        case Ease::InQuad:
            return t * t;
        case Ease::OutQuad:
            return 1.0f - (1.0f - t) * (1.0f - t);
        case Ease::InOutQuad:
            return t < 0.5f ? 2.0f * t * t : 1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f) / 2.0f;
        case Ease::InCubic:
            return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) {
                return 4.0f * t * t * t;
            }
            const float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u / 2.0f;
        }
        case Ease::InQuart:
            return t * t * t * t;
        case Ease::OutQuart: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u * u;
        }
        case Ease::InOutQuart: {
            if (t < 0.5f) {
                return 8.0f * t * t * t * t;
            }
            const float u = -2.0f * t + 2.0f;
            return 1.0f - u * u * u * u / 2.0f;
        }
        case Ease::InBack:
            return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + (kBack + 1.0f) * u * u * u + kBack * u * u;
        }
        case Ease::InOutBack: {
            const float s = kBack * 1.525f;
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return u * u * ((s + 1.0f) * u - s) / 2.0f;
            }
            const float u = 2.0f * t - 2.0f;
            return (u * u * ((s + 1.0f) * u + s) + 2.0f) / 2.0f;
        }
    }
    return t;
}

// State of one tween or sequence. A record that completes inside a sequence stays alive, because
// the timeline may run back over it or restart; only MarkDead ends its life.
struct TweenManager::Record {
    struct Item {
        double at = 0.0;
        bool isTween = false;
        // Set once the callback ran in the current pass, so later steps over the same point do not
        // repeat it; cleared when the timeline moves back before `at` or is rewound.
        bool fired = false;
        std::uint32_t index = 0;
        std::uint32_t generation = 0;
        std::function<void()> callback;
    };

    std::uint32_t index = 0;
    std::uint32_t generation = 1;
    bool alive = false;
    bool sequence = false;
    // Set at the first advance past the delay and kept through rewinds, so the start value is read
    // once and a relative end is resolved once.
    bool started = false;
    bool completed = false;
    bool unscaled = false;
    bool relative = false;
    bool hasFrom = false;
    int size = 1;
    Ease ease = Ease::OutQuad;
    LoopType loopType = LoopType::Restart;
    int loops = 1;
    std::int64_t loopsDone = 0;
    double duration = 0.0;  // one loop; for a sequence the length of its timeline
    double delay = 0.0;
    double position = 0.0;  // seconds since creation (delay included), or since its sequence
                            // reached it
    std::array<float, 4> from{};
    std::array<float, 4> to{};
    std::array<float, 4> value{};
    std::function<void(float*)> get;
    std::function<void(const float*)> set;
    std::function<void()> onUpdate;
    std::function<void()> onStepComplete;
    std::function<void()> onComplete;
    const void* target = nullptr;
    std::int64_t parent = -1;  // index of the sequence driving it
    // Sequence timeline.
    std::vector<Item> items;
    // Start of the latest tween or interval added, which is where Join places its tween. Callbacks
    // leave it alone.
    double lastStart = 0.0;
    // The loop being played and the timeline point last reached in it; the next advance continues
    // from there. Under Yoyo that point falls during odd loops.
    std::int64_t seqLoop = 0;
    double seqAt = 0.0;

    // The delay counts once, not per loop: delay 0.5, duration 2 and 3 loops give 6.5. An endless
    // record counts as one loop.
    [[nodiscard]] double Total() const {
        return delay + duration * static_cast<double>(loops < 1 ? 1 : loops);
    }

    void Recycle() {
        const std::uint32_t keepIndex = index;
        const std::uint32_t keepGeneration = generation;
        // The emptied vector is put back to keep its allocation. Index and generation must outlive
        // the reset too: a fresh Record starts at generation 1, which would let old handles match
        // again.
        std::vector<Item> keepItems = std::move(items);
        keepItems.clear();
        *this = Record();
        index = keepIndex;
        generation = keepGeneration;
        items = std::move(keepItems);
    }
};

// ---- TweenHandle -------------------------------------------------------------------------------

bool TweenHandle::IsActive() const {
    return manager_ != nullptr && manager_->Find(index_, generation_) != nullptr;
}

void TweenHandle::Kill(bool complete) const {
    if (manager_ == nullptr) {
        return;
    }
    if (TweenManager::Record* r = manager_->Find(index_, generation_)) {
        manager_->Kill(*r, complete);
    }
}

template <typename F>
TweenHandle& TweenHandle::With(F&& apply) {
    // A handle without a manager, or whose record is gone, changes nothing and still returns
    // itself, so a chain of setters works on a dead tween.
    if (manager_ != nullptr) {
        if (TweenManager::Record* r = manager_->Find(index_, generation_)) {
            apply(*r);
        }
    }
    return *this;
}

TweenHandle& TweenHandle::SetEase(Ease ease) {
    return With([&](TweenManager::Record& r) { r.ease = ease; });
}
TweenHandle& TweenHandle::SetDelay(float seconds) {
    return With([&](TweenManager::Record& r) {
        r.delay = seconds > 0.0f ? static_cast<double>(seconds) : 0.0;
    });
}
TweenHandle& TweenHandle::SetUpdate(bool unscaled) {
    return With([&](TweenManager::Record& r) { r.unscaled = unscaled; });
}
TweenHandle& TweenHandle::SetTarget(const void* target) {
    return With([&](TweenManager::Record& r) { r.target = target; });
}
TweenHandle& TweenHandle::SetRelative(bool relative) {
    return With([&](TweenManager::Record& r) { r.relative = relative; });
}
TweenHandle& TweenHandle::OnUpdate(std::function<void()> callback) {
    return With([&](TweenManager::Record& r) { r.onUpdate = std::move(callback); });
}
TweenHandle& TweenHandle::OnStepComplete(std::function<void()> callback) {
    return With([&](TweenManager::Record& r) { r.onStepComplete = std::move(callback); });
}
TweenHandle& TweenHandle::OnComplete(std::function<void()> callback) {
    return With([&](TweenManager::Record& r) { r.onComplete = std::move(callback); });
}

TweenHandle& TweenHandle::SetLoops(int loops, LoopType type) {
    return With([&](TweenManager::Record& r) {
        // Any negative count becomes -1, the endless mark, and 0 becomes a single loop.
        r.loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        r.loopType = type;
    });
}

// ---- Sequence ----------------------------------------------------------------------------------

Sequence& Sequence::Append(const TweenHandle& tween) {
    if (manager_ != nullptr) {
        if (TweenManager::Record* r = manager_->Find(index_, generation_)) {
            // The current end of the timeline is the start of the new item, so appended tweens
            // play one after another.
            manager_->AddItem(*r, r->duration, &tween, {});
        }
    }
    return *this;
}

Sequence& Sequence::Join(const TweenHandle& tween) {
    if (manager_ != nullptr) {
        if (TweenManager::Record* r = manager_->Find(index_, generation_)) {
            // Starts together with the tween added last, not after it: after Append of a 2 second
            // tween on an empty sequence, a joined one starts at 0.
            manager_->AddItem(*r, r->lastStart, &tween, {});
        }
    }
    return *this;
}

Sequence& Sequence::Insert(float at, const TweenHandle& tween) {
    if (manager_ != nullptr) {
        if (TweenManager::Record* r = manager_->Find(index_, generation_)) {
            manager_->AddItem(*r, at > 0.0f ? at : 0.0, &tween, {});
        }
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (manager_ != nullptr) {
        if (TweenManager::Record* r = manager_->Find(index_, generation_)) {
            if (r->started) {
                spdlog::warn("Tween sequence already started; interval ignored");
            } else if (seconds > 0.0f) {
                // An interval adds no item, only length. It also moves lastStart: a 1 second tween
                // followed by an interval of 0.5 leaves lastStart at 1 and duration at 1.5, so a
                // Join then starts with the interval.
                r->lastStart = r->duration;
                r->duration += static_cast<double>(seconds);
            }
        }
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (manager_ != nullptr) {
        if (TweenManager::Record* r = manager_->Find(index_, generation_)) {
            manager_->AddItem(*r, r->duration, nullptr, std::move(callback));
        }
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float at, std::function<void()> callback) {
    if (manager_ != nullptr) {
        if (TweenManager::Record* r = manager_->Find(index_, generation_)) {
            manager_->AddItem(*r, at > 0.0f ? at : 0.0, nullptr, std::move(callback));
        }
    }
    return *this;
}

// ---- TweenManager ------------------------------------------------------------------------------

TweenManager::TweenManager() = default;
TweenManager::~TweenManager() = default;

// Reuses a recycled record before growing the pool. Records are held by pointer, so references to
// them survive growth when a callback creates tweens in the middle of an advance.
std::uint32_t TweenManager::Allocate() {
    std::uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = static_cast<std::uint32_t>(records_.size());
        records_.push_back(std::make_unique<Record>());
        records_.back()->index = index;
    }
    Record& r = *records_[index];
    r.alive = true;
    // The slot carries the generation, so an entry left behind by a dead record is not mistaken
    // for the record that later reuses its index.
    active_.push_back(Slot{index, r.generation});
    return index;
}

TweenHandle TweenManager::Create(int size, std::function<void(float*)> get,
                                 std::function<void(const float*)> set,
                                 const std::array<float, 4>* from, const std::array<float, 4>& to,
                                 float duration) {
    const std::uint32_t index = Allocate();
    Record& r = *records_[index];
    r.size = size;
    r.get = std::move(get);
    r.set = std::move(set);
    if (from != nullptr) {
        r.from = *from;
        r.hasFrom = true;
    }
    r.to = to;
    r.duration = duration > 0.0f ? static_cast<double>(duration) : 0.0;
    return TweenHandle(this, index, r.generation);
}

// The sequence's own ease is not applied when its timeline moves; the children ease themselves.
Sequence TweenManager::CreateSequence() {
    const std::uint32_t index = Allocate();
    Record& r = *records_[index];
    r.sequence = true;
    r.ease = Ease::Linear;
    return Sequence(this, index, r.generation);
}

TweenManager::Record* TweenManager::Find(std::uint32_t index, std::uint32_t generation) const {
    if (index >= records_.size()) {
        return nullptr;
    }
    Record* r = records_[index].get();
    return r->alive && r->generation == generation ? r : nullptr;
}

// Items can be added only before the sequence starts, which keeps its item list fixed while
// callbacks run. A refused tween is not killed; it goes on as it was.
void TweenManager::AddItem(Record& seq, double at, const TweenHandle* tween,
                           std::function<void()> callback) {
    if (!seq.sequence) {
        spdlog::warn("Tween is not a sequence; item ignored");
        return;
    }
    if (seq.started) {
        spdlog::warn("Tween sequence already started; item ignored");
        return;
    }
    Record::Item item;
    item.at = at;
    if (tween != nullptr) {
        Record* child = tween->manager_ == this ? Find(tween->index_, tween->generation_) : nullptr;
        if (child == nullptr || child == &seq) {
            spdlog::warn("Tween for a sequence is not active; item ignored");
            return;
        }
        // A position above zero also catches a tween that has used up part of its delay without
        // having started. Refusing sequences here keeps nesting to one level.
        if (child->sequence || child->parent >= 0 || child->started || child->position > 0.0) {
            spdlog::warn("Tween cannot join a sequence (nested, already placed or started)");
            return;
        }
        // The timeline needs a finite length, which an endless child could not give.
        if (child->loops < 0) {
            spdlog::warn("Endless tween in a sequence plays one loop");
            child->loops = 1;
        }
        // From here on Step passes over the child and the sequence alone drives it, on the
        // sequence's clock: the child's own unscaled setting no longer matters.
        child->parent = seq.index;
        item.isTween = true;
        item.index = child->index;
        item.generation = child->generation;
        // The child's length is taken now, so a delay or loop count set on it afterwards does not
        // lengthen the sequence. A tween of total 1 inserted at 0.5 into a sequence of length 2
        // leaves the length at 2.
        seq.duration = std::max(seq.duration, at + child->Total());
        seq.lastStart = at;
    } else {
        item.callback = std::move(callback);
        seq.duration = std::max(seq.duration, at);
    }
    // Keep the timeline ordered by time, items at the same time in the order they were added.
    const auto pos = std::upper_bound(
        seq.items.begin(), seq.items.end(), at,
        [](double value, const Record::Item& existing) { return value < existing.at; });
    seq.items.insert(pos, std::move(item));
}

void TweenManager::Step(float scaledDelta, float unscaledDelta) {
    if (depth_ > 0) {
        return;  // called from one of its own callbacks
    }
    ++depth_;
    // The count is fixed up front, so tweens created by callbacks during this pass take their
    // first step in the next one.
    const std::size_t count = active_.size();
    for (std::size_t i = 0; i < count; ++i) {
        // Copied, not referenced, because a callback that creates a tween can reallocate active_.
        const Slot slot = active_[i];
        Record& r = *records_[slot.index];
        if (!r.alive || r.generation != slot.generation || r.parent >= 0) {
            continue;
        }
        const float dt = r.unscaled ? unscaledDelta : scaledDelta;
        // A zero scaled delta freezes scaled tweens while unscaled ones go on. The negated test
        // also turns away NaN.
        if (!(dt > 0.0f)) {
            continue;
        }
        Advance(r, r.position + static_cast<double>(dt));
        // A finished record dies only after its callbacks have returned, so its handle is still
        // active inside onComplete.
        if (r.alive && r.completed) {
            MarkDead(r);
        }
    }
    --depth_;
    Flush();
}

void TweenManager::Advance(Record& r, double position) {
    if (r.sequence) {
        AdvanceSequence(r, position);
    } else {
        AdvanceTween(r, position);
    }
}

void TweenManager::AdvanceTween(Record& r, double position) {
    // Must be worked out before the position is overwritten. A tween moves backward only when its
    // sequence plays a Yoyo loop in reverse.
    const bool forward = position >= r.position;
    r.position = position;
    const double q = position - r.delay;
    if (q < 0.0) {
        // Moving back into the delay restores the start value. Clearing the progress below lets
        // the loop callbacks fire again on the next forward pass.
        if (r.started && !forward) {
            r.value = r.from;
            r.set(r.value.data());
        }
        r.loopsDone = 0;
        r.completed = false;
        return;
    }
    if (!r.started) {
        r.started = true;
        // The start is read when the delay ends, not at creation, so it includes whatever changed
        // the value in between.
        if (!r.hasFrom && r.get) {
            r.get(r.from.data());
            if (!r.alive) {
                return;
            }
        }
        if (r.relative) {
            // Turns the offset into an absolute end: from 10 and to 5 become to 15.
            for (int i = 0; i < r.size; ++i) {
                r.to[i] += r.from[i];
            }
        }
    }
    const Location at = Locate(q, r.duration, r.loops);
    double t = r.duration > 0.0 ? at.local / r.duration : 1.0;
    // Mirroring before easing makes the way back retrace the way out. With duration 2, q = 2.5 is
    // loop 1 at t = 0.25, which becomes 0.75; an even number of loops ends on the start value.
    if (r.loopType == LoopType::Yoyo && at.loop % 2 == 1) {
        t = 1.0 - t;
    }
    const float e = EaseValue(r.ease, static_cast<float>(t));
    for (int i = 0; i < r.size; ++i) {
        // This weighting gives exactly `to` when e is 1; the shorter from + (to - from) * e could
        // miss it by rounding.
        r.value[i] = r.from[i] * (1.0f - e) + r.to[i] * e;
    }
    r.set(r.value.data());
    // The setter may have killed the tween. Its record is still readable because callers hold
    // depth_ above zero, but nothing more may be called for it.
    if (!r.alive) {
        return;
    }
    Invoke(r.onUpdate);
    if (!r.alive) {
        return;
    }
    // Going backward raises no loop callbacks. It lowers the count instead, so they can be raised
    // again on the way forward.
    if (!forward) {
        r.loopsDone = at.loopsDone;
        r.completed = at.done && r.completed;
        return;
    }
    RaiseLoopCallbacks(r, at.loopsDone, at.done);
}

void TweenManager::AdvanceSequence(Record& r, double position) {
    r.position = position;
    const double q = position - r.delay;
    if (q < 0.0) {
        return;
    }
    r.started = true;
    const double length = r.duration;
    const bool yoyo = r.loopType == LoopType::Yoyo;
    const Location at = Locate(q, length, r.loops);
    auto timelineAt = [&](std::int64_t loop, double local) {
        return yoyo && loop % 2 == 1 ? length - local : local;
    };
    const double target = timelineAt(at.loop, at.local);
    // Each loop passed is played to its end, so a long step skips no item. For Yoyo with length 1,
    // moving from 0.8 to q = 1.3 runs the timeline from 0.8 to 1, then from 1 back to 0.7.
    while (r.seqLoop < at.loop) {
        const double end = yoyo && r.seqLoop % 2 == 1 ? 0.0 : length;
        MoveTimeline(r, r.seqAt, end);
        if (!r.alive) {
            return;
        }
        ++r.seqLoop;
        if (yoyo) {
            r.seqAt = end;
        } else {
            // A Restart loop jumps back to the beginning without playing in reverse. The last loop
            // never comes here, so its end values stay in place.
            Rewind(r);
            r.seqAt = 0.0;
        }
    }
    MoveTimeline(r, r.seqAt, target);
    if (!r.alive) {
        return;
    }
    r.seqAt = target;
    Invoke(r.onUpdate);
    if (!r.alive) {
        return;
    }
    RaiseLoopCallbacks(r, at.loopsDone, at.done);
}

// Several loops finished in one step raise onStepComplete once: going from 1 to 4 makes one call,
// not three. It precedes onComplete, which is skipped if it kills the tween.
void TweenManager::RaiseLoopCallbacks(Record& r, std::int64_t loopsDone, bool done) {
    if (loopsDone > r.loopsDone) {
        r.loopsDone = loopsDone;
        Invoke(r.onStepComplete);
        if (!r.alive) {
            return;
        }
    }
    if (done && !r.completed) {
        // Set before the call, so a callback that kills its own tween with completion does not
        // raise onComplete a second time.
        r.completed = true;
        Invoke(r.onComplete);
    }
}

void TweenManager::MoveTimeline(Record& seq, double from, double to) {
    // Items do not change once the sequence started, so references into `items` stay valid
    // while callbacks run.
    if (to >= from) {
        // Going forward, items run in time order, so where two tweens drive the same value the
        // later one has the last word.
        for (std::size_t i = 0; i < seq.items.size() && seq.alive; ++i) {
            Record::Item& item = seq.items[i];
            if (to + kEpsilon < item.at) {
                continue;
            }
            if (!item.isTween) {
                if (!item.fired) {
                    item.fired = true;
                    Invoke(item.callback);
                }
                continue;
            }
            Record* child = Find(item.index, item.generation);
            if (child == nullptr) {
                continue;
            }
            const double total = child->Total();
            double local = to - item.at;
            // Snapping to the exact total keeps rounding in `to - item.at` from leaving the child
            // just short of its end.
            if (local >= total - kEpsilon) {
                local = total;
            }
            local = std::max(local, 0.0);
            // Skips children already resting where they should be. The extra tests catch equal
            // positions that still need work: an unstarted child at local 0, or one of zero length
            // that was rewound and must complete again.
            if (!child->started || local != child->position ||
                (local >= total && !child->completed)) {
                Advance(*child, local);
            }
        }
        return;
    }
    // Going backward the order is reversed, so the earliest tween of a shared value writes last
    // and leaves its own start. Callbacks are not called in this direction, only made ready to
    // fire again.
    for (std::size_t i = seq.items.size(); i-- > 0 && seq.alive;) {
        Record::Item& item = seq.items[i];
        if (!item.isTween) {
            if (item.fired && to < item.at) {
                item.fired = false;
            }
            continue;
        }
        Record* child = Find(item.index, item.generation);
        if (child == nullptr || !child->started) {
            continue;
        }
        const double local = std::clamp(to - item.at, 0.0, child->Total());
        if (local != child->position) {
            Advance(*child, local);
        }
    }
}

// Resets the items without raising callbacks of the children. Last to first matters: for x going 0
// to 1 and then 1 to 2, the second tween restores 1, then the first restores 0.
void TweenManager::Rewind(Record& seq) {
    for (std::size_t i = seq.items.size(); i-- > 0 && seq.alive;) {
        Record::Item& item = seq.items[i];
        item.fired = false;
        if (!item.isTween) {
            continue;
        }
        Record* child = Find(item.index, item.generation);
        if (child == nullptr) {
            continue;
        }
        if (child->started) {
            child->value = child->from;
            child->set(child->value.data());
        }
        child->position = 0.0;
        child->loopsDone = 0;
        child->completed = false;
    }
}

void TweenManager::Kill(Record& r, bool complete) {
    if (!r.alive) {
        return;
    }
    // Keeps this record from being recycled by a kill made inside the callbacks that completing it
    // runs.
    ++depth_;
    if (complete) {
        // An endless record has no end to jump to, so it gets one at the end of its current loop:
        // duration 2 at position 5 is in loop 2, so loops becomes 3 and the total 6.
        if (r.loops < 0) {
            std::int64_t loop = 0;
            if (r.started && r.duration > 0.0) {
                loop = Locate(std::max(0.0, r.position - r.delay), r.duration, -1).loop;
            }
            r.loops =
                static_cast<int>(std::min<std::int64_t>(loop + 1, std::numeric_limits<int>::max()));
        }
        const double total = r.Total();
        // Leaves out a record that has already completed, as when onComplete itself calls this.
        // One still in its delay is started and finished in this single advance.
        if (r.position < total || !r.completed) {
            Advance(r, std::max(total, r.position));
        }
    }
    MarkDead(r);
    --depth_;
    Flush();
}

void TweenManager::MarkDead(Record& r) {
    if (!r.alive) {
        return;
    }
    r.alive = false;
    // Changing the generation makes every handle inactive at once, while the callbacks stay in
    // memory until Flush since one of them may be running.
    ++r.generation;
    dying_.push_back(r.index);
    if (r.sequence) {
        // Children die with their sequence because Step would not drive them. The generation check
        // passes over children that were killed earlier and whose records may now serve another
        // tween.
        for (const Record::Item& item : r.items) {
            if (item.isTween) {
                if (Record* child = Find(item.index, item.generation)) {
                    MarkDead(*child);
                }
            }
        }
    }
}

void TweenManager::Flush() {
    if (depth_ > 0) {
        return;
    }
    // Tweens placed in a sequence leave the list here too, since their sequence reaches them
    // through its items.
    std::erase_if(active_, [this](Slot slot) {
        const Record& r = *records_[slot.index];
        return !r.alive || r.generation != slot.generation || r.parent >= 0;
    });
    // Releasing callbacks may run destructors of their captures, which may call back in here.
    ++depth_;
    // Uses an index and reads the size anew each round because a destructor may kill more tweens,
    // which adds to dying_. The raised depth_ keeps such a call from starting a second recycling
    // pass.
    for (std::size_t i = 0; i < dying_.size(); ++i) {
        Record& r = *records_[dying_[i]];
        r.Recycle();
        free_.push_back(r.index);
    }
    dying_.clear();
    --depth_;
}

void TweenManager::KillTarget(const void* target) {
    const void* const targets[] = {target};
    KillTargets(targets);
}

// The targets must be ascending by address, as the binary search relies on it. Matching tweens
// stop where they are, with no completion callbacks, and a matching sequence takes its children
// along whatever their targets. Records without a target are never matched.
void TweenManager::KillTargets(std::span<const void* const> sortedTargets) {
    if (sortedTargets.empty()) {
        return;
    }
    for (const auto& r : records_) {
        if (r->alive && r->target != nullptr &&
            std::binary_search(sortedTargets.begin(), sortedTargets.end(), r->target,
                               std::less<>())) {
            MarkDead(*r);
        }
    }
    Flush();
}

// Running no callbacks, marking leaves records_ unchanged during the loop; already dead records
// are passed over.
void TweenManager::KillAll() {
    for (const auto& r : records_) {
        MarkDead(*r);
    }
    Flush();
}

// Counts the children of sequences as well as top-level records; a killed one stops counting at
// once, even before it is recycled.
std::size_t TweenManager::ActiveCount() const {
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [](const auto& r) { return r->alive; }));
}

}  // namespace engine
