/*
 * Runs timed callbacks from the frame loop and holds back a button for a while after it is shown.
 * Adding an entry takes a record from the pool or allocates one, fills it and files it in a map
 * under a fresh id. Each tick walks a snapshot of those ids, calls the entries that are due and
 * queues finished or ownerless ones, which are retired to the pool once the pass is over. The
 * delayed button is separate: it waits in a routine and does not use the map.
 */
#include "game/core/time_manager.hpp"

#include <exception>
#include <limits>
#include <utility>

#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/routine/routine.hpp"
#include "engine/scene/game_object.hpp"

namespace wumble {

void TimeManager::Fill(TimeData& data, std::function<void()> cb, float delayTime,
                       std::int32_t updateCount) const {
    // The owner is left untouched, so updating an entry keeps the owner it was added with. The
    // wait restarts from now.
    data.delayTime = delayTime;
    data.updateCount = updateCount;
    data.cb = std::move(cb);
    data.updateTime = engine::Time::Instance().realtimeSinceStartup();
    data.isCirculation = updateCount < 0;
}

std::int32_t TimeManager::Add(std::function<void()> cb, float delayTime, std::int32_t updateCount) {
    std::unique_ptr<TimeData> data;
    if (!m_pools.empty()) {
        // Pooled records were cleared when retired, so no owner or callback of an earlier entry
        // carries over.
        data = std::move(m_pools.front());
        m_pools.pop_front();
    } else {
        data = std::make_unique<TimeData>();
    }
    Fill(*data, std::move(cb), delayTime, updateCount);
    // Ids stay positive and unique even after the counter wraps.
    do {
        // Counting starts at 1, so 0 is never an id. After the maximum it returns to 1 and steps
        // past ids still in use.
        m_index = m_index == std::numeric_limits<std::int32_t>::max() ? 1 : m_index + 1;
    } while (m_timeDatas.contains(m_index));
    m_timeDatas.emplace(m_index, std::move(data));
    return m_index;
}

std::int32_t TimeManager::Add(std::function<void()> cb, float delayTime, std::int32_t updateCount,
                              std::weak_ptr<const void> owner) {
    const std::int32_t id = Add(std::move(cb), delayTime, updateCount);
    TimeData& data = *m_timeDatas.at(id);
    data.owner = std::move(owner);
    data.hasOwner = true;
    return id;
}

void TimeManager::Retire(std::int32_t id) {
    const auto found = m_timeDatas.find(id);
    if (found == m_timeDatas.end()) {
        return;
    }
    std::unique_ptr<TimeData> data = std::move(found->second);
    m_timeDatas.erase(found);
    // Clearing before pooling releases whatever the callback captured now, not when the record is
    // next used.
    data->Clear();
    m_pools.push_back(std::move(data));
}

void TimeManager::Delete(std::int32_t id) {
    Retire(id);
}

void TimeManager::UpdateData(std::int32_t id, std::function<void()> cb, float delayTime,
                             std::int32_t updateCount) {
    const auto found = m_timeDatas.find(id);
    if (found == m_timeDatas.end()) {
        return;
    }
    Fill(*found->second, std::move(cb), delayTime, updateCount);
}

void TimeManager::Clear() {
    m_index = 0;
    m_timeDatas.clear();
    m_pools.clear();
    deleteQueue_.clear();
}

void TimeManager::Tick() {
    if (m_timeDatas.empty() && deleteQueue_.empty()) {
        return;
    }
    const double now = engine::Time::Instance().realtimeSinceStartup();
    // Callbacks may add and delete entries: the pass walks the ids present when it starts and
    // looks each one up again.
    order_.clear();
    for (const auto& [id, data] : m_timeDatas) {
        order_.push_back(id);
    }
    try {
        for (const std::int32_t id : order_) {
            const auto found = m_timeDatas.find(id);
            if (found == m_timeDatas.end()) {
                continue;
            }
            TimeData& data = *found->second;
            if (data.hasOwner && data.owner.expired()) {
                deleteQueue_.push_back(id);
                continue;
            }
            // A delay of 0 makes the entry due on every pass.
            if (now - data.updateTime < static_cast<double>(data.delayTime)) {
                continue;
            }
            // A used-up entry can still be here when an exception ended an earlier pass before the
            // queue was drained. It must not run again.
            if (data.updateCount <= 0 && !data.isCirculation) {
                continue;
            }
            // The next wait counts from this pass, not from the due time, so missed periods are
            // not made up: with a 1 s delay, a call at 1.3 s is followed by one at 2.3 s or later.
            data.updateTime = now;
            if (!data.isCirculation) {
                --data.updateCount;
                if (data.updateCount == 0) {
                    // Queued before the call, so an entry whose last call throws is still retired
                    // by a later pass.
                    deleteQueue_.push_back(id);
                }
            }
            if (!data.cb) {
                continue;
            }
            // The callback is moved out while it runs, so that deleting or updating its own entry
            // from inside it does not destroy the function under way.
            std::function<void()> cb = std::move(data.cb);
            data.cb = nullptr;
            current_ = id;
            // Puts the callback back on return and during unwinding, so one that throws stays
            // scheduled. It does so only if the id still maps to the same record and the call did
            // not install a new callback.
            struct Restore {
                TimeManager& self;
                std::int32_t id;
                TimeData* data;
                std::function<void()>& cb;
                ~Restore() {
                    self.current_ = 0;
                    const auto again = self.m_timeDatas.find(id);
                    if (again != self.m_timeDatas.end() && again->second.get() == data &&
                        !data->cb) {
                        data->cb = std::move(cb);
                    }
                }
            } restore{*this, id, &data, cb};
            cb();
        }
    } catch (const std::exception& error) {
        engine::log::Error(std::string("TimeManager: a callback failed: ") + error.what());
        // The remaining ids wait for the next tick, and the delete queue is kept for it. An id
        // queued twice does no harm, since retiring an unknown id does nothing.
        return;
    } catch (...) {
        engine::log::Error("TimeManager: a callback failed");
        return;
    }
    for (const std::int32_t id : deleteQueue_) {
        Retire(id);
    }
    deleteQueue_.clear();
}

namespace {

// Both parameters are taken by value because the coroutine resumes after the caller's temporaries
// are gone.
engine::Routine DelayThenReady(float seconds, std::function<void()> ready) {
    co_await engine::WaitForSeconds(seconds);
    ready();
}

}  // namespace

void DelayCancel::SetReady(bool ready) {
    if (auto* button = gameObject().GetComponent<engine::Selectable>()) {
        button->interactable(ready);
    }
    if (engine::GameObject* text = gameObject().Find("Text")) {
        text->SetActive(ready);
    }
}

void DelayCancel::OnEnable() {
    SetReady(false);
    // The routine ends when the object is hidden, so every showing waits afresh.
    StartRoutine(DelayThenReady(delaySeconds, [this] { SetReady(true); }));
}

}  // namespace wumble
