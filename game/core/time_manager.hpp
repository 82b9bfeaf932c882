#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "engine/scene/component.hpp"
#include "engine/ui/selectable.hpp"
#include "game/core/mono_singleton.hpp"

namespace wumble {

// One scheduled callback of TimeManager.
struct TimeData {
    float delayTime = 0.0f;        // seconds of real time between calls
    std::int32_t updateCount = 0;  // calls left; negative repeats for ever
    std::function<void()> cb;
    double updateTime = 0.0;  // real time of the last call or of the registration
    bool isCirculation = false;
    // The entry ends with its owner: once this expires the entry is dropped without a call.
    std::weak_ptr<const void> owner;
    bool hasOwner = false;

    void Clear() { *this = TimeData{}; }
};

// Repeated callbacks driven by the frame loop on engine real time (third singleton form). Ids
// are handed out in increasing order; entries are visited in id order. Main thread only.
class TimeManager : public MonoSingleton<TimeManager> {
  public:
    // Schedules `cb` every `delayTime` seconds, `updateCount` times (negative: until deleted).
    // Answers the entry's id.
    std::int32_t Add(std::function<void()> cb, float delayTime, std::int32_t updateCount);
    // The same, ending with `owner` (a component's Lifetime()).
    std::int32_t Add(std::function<void()> cb, float delayTime, std::int32_t updateCount,
                     std::weak_ptr<const void> owner);
    // Removes the entry (also from inside its own callback); unknown ids are ignored.
    void Delete(std::int32_t id);
    // Resets an existing entry as Add would; unknown ids are ignored.
    void UpdateData(std::int32_t id, std::function<void()> cb, float delayTime,
                    std::int32_t updateCount);
    void Clear();

    [[nodiscard]] bool Has(std::int32_t id) const { return m_timeDatas.contains(id); }
    [[nodiscard]] std::size_t Count() const { return m_timeDatas.size(); }

    // One pass over the entries; Update runs it every frame.
    void Tick();
    void Update() override { Tick(); }

  private:
    void Fill(TimeData& data, std::function<void()> cb, float delayTime,
              std::int32_t updateCount) const;
    void Retire(std::int32_t id);

    std::int32_t m_index = 0;
    std::map<std::int32_t, std::unique_ptr<TimeData>> m_timeDatas;
    std::deque<std::unique_ptr<TimeData>> m_pools;
    std::vector<std::int32_t> deleteQueue_;
    std::vector<std::int32_t> order_;  // ids of the pass under way, reused between frames
    std::int32_t current_ = 0;         // id whose callback runs, 0 outside a call
};

// On a close button: each time the button is shown it is disabled and its child "Text" hidden;
// `delaySeconds` later (game time) both come back.
class DelayCancel : public engine::Component {
  public:
    float delaySeconds = 3.0f;

    void OnEnable() override;

  private:
    void SetReady(bool ready);
};

}  // namespace wumble
