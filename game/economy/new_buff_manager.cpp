/*
 * Groups boost records by type and answers with the summed effect of one type. A sum is computed
 * on the first request and cached, and a change to the lists drops the cache. Records are held by
 * pointer and sorted in by their type text, so an unknown text never reaches the lists.
 */
#include "game/economy/new_buff_manager.hpp"

#include <algorithm>
#include <string>

#include "engine/log/log.hpp"
#include "game/core/event_define.hpp"

namespace wumble {

std::optional<BuffType> ParseBuffType(std::string_view name) {
    // Matched exactly, so the data must use this spelling.
    if (name == "Increace") {
        return BuffType::Increace;
    }
    if (name == "Mystery") {
        return BuffType::Mystery;
    }
    if (name == "DoubleCrit") {
        return BuffType::DoubleCrit;
    }
    return std::nullopt;
}

NewBuffManager::NewBuffManager()
    : cityChange_(EventManager::Instance().Connect(
          EventDefine::CityChange, EventHandler::Bind<&NewBuffManager::OnCityChange>(*this))) {}

void NewBuffManager::AddBuff(const BuffSData& record) {
    const std::optional<BuffType> type = ParseBuffType(record.buffType);
    if (!type) {
        engine::log::Warn("NewBuffManager: boost " + std::to_string(record.id) +
                          " has the unknown type \"" + record.buffType + "\", left out");
        return;
    }
    buffs_[*type].push_back(&record);
    buffTemps_.clear();
}

void NewBuffManager::RemoveBuff(const BuffSData& record) {
    const std::optional<BuffType> type = ParseBuffType(record.buffType);
    if (!type) {
        return;
    }
    const auto list = buffs_.find(*type);
    if (list == buffs_.end()) {
        return;
    }
    // Compares addresses, not contents: an equal copy of the record is not found.
    if (const auto it = std::find(list->second.begin(), list->second.end(), &record);
        it != list->second.end()) {
        list->second.erase(it);
    }
    buffTemps_.clear();
}

float NewBuffManager::GetBuffbyType(BuffType type) {
    const auto list = buffs_.find(type);
    // A list emptied by RemoveBuff stays in the map and also gives 0, by way of the empty sum.
    if (list == buffs_.end()) {
        return 0.0f;
    }
    if (const auto cached = buffTemps_.find(type); cached != buffTemps_.end()) {
        return cached->second;
    }
    float sum = 0.0f;
    for (const BuffSData* record : list->second) {
        sum += record->effect;
    }
    buffTemps_.emplace(type, sum);
    return sum;
}

float NewBuffManager::GetBuffbyType(std::int32_t type) {
    // Values such as -1 or 3 give 0 and are never cast. The upper bound relies on DoubleCrit being
    // the highest type.
    if (type < 0 || type > static_cast<std::int32_t>(BuffType::DoubleCrit)) {
        return 0.0f;
    }
    return GetBuffbyType(static_cast<BuffType>(type));
}

void NewBuffManager::Rebuild() {
    buffs_.clear();
    buffTemps_.clear();
    // Without a source the lists simply stay empty and each type gives 0.
    if (rebuildSource_) {
        rebuildSource_(*this);
    }
}

void NewBuffManager::OnCityChange(void* /*sender*/, const EventArgs* /*args*/) {
    Rebuild();
}

}  // namespace wumble
