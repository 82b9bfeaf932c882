#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "game/core/event_manager.hpp"
#include "game/core/singleton.hpp"
#include "game/data/static_data.hpp"

namespace wumble {

// What a permanent boost adds to: the coin factor of AddCoins, the chance that the next spawned
// house is a gift house, the chance that a production tick pays double.
enum class BuffType : std::int32_t { Increace = 0, Mystery = 1, DoubleCrit = 2 };

// The BuffType named by a record's `buffType` text; none for an unknown name.
[[nodiscard]] std::optional<BuffType> ParseBuffType(std::string_view name);

// The permanent boosts of the current city: the records of its completed collections, summed per
// type. Lives in memory only; on every city change the lists are cleared and then rebuilt by the
// rebuild source (the collections), in that order, whoever registered for the change first.
class NewBuffManager : public Singleton<NewBuffManager> {
    friend class Singleton<NewBuffManager>;

  public:
    // Adds the boosts of the city now current (the completed collections).
    using RebuildSource = std::function<void(NewBuffManager&)>;

    ~NewBuffManager() = default;
    NewBuffManager(const NewBuffManager&) = delete;
    NewBuffManager& operator=(const NewBuffManager&) = delete;

    // Appends the record to the list of its type. A record whose type is unknown is logged and
    // left out. The record must outlive the manager's use of it (table rows do).
    void AddBuff(const BuffSData& record);
    // Removes one entry of the record from its type's list, when present.
    void RemoveBuff(const BuffSData& record);
    // 0 when the type has no records; otherwise the sum of their effects, kept until the next
    // add, remove or city change.
    [[nodiscard]] float GetBuffbyType(BuffType type);
    [[nodiscard]] float GetBuffbyType(std::int32_t type);

    // Clears every list and cache, then lets the rebuild source add the current city's boosts.
    void Rebuild();
    // The one source of the current city's boosts; replaces the previous one.
    void SetRebuildSource(RebuildSource source) { rebuildSource_ = std::move(source); }

    [[nodiscard]] const std::map<BuffType, std::vector<const BuffSData*>>& buffs() const {
        return buffs_;
    }

  private:
    NewBuffManager();
    void OnCityChange(void* sender, const EventArgs* args);

    std::map<BuffType, std::vector<const BuffSData*>> buffs_;
    // The cached sums; emptied by every add, remove or city change.
    std::map<BuffType, float> buffTemps_;
    RebuildSource rebuildSource_;
    EventConnection cityChange_;
};

}  // namespace wumble
