/*
 * Resolves a piece's id to its building record through two lazy caches, and climbs the upgrade
 * chain by replacing the id.
 */
#include "game/board/building.hpp"

#include "game/data/static_data_manager.hpp"

namespace wumble {

const BuildingSData* Building::Lookup(Cache& cache) const {
    if (id == 0) {
        return nullptr;
    }
    // A lookup that found nothing is cached too, so it is not repeated. Comparing forId catches
    // code that writes the public id without SetID.
    if (!cache.looked || cache.forId != id) {
        cache.looked = true;
        cache.forId = id;
        cache.record = WumbleStaticDataManager::Instance().getDictData<BuildingSData>(id);
    }
    return cache.record;
}

const BuildingSData* Building::staticData() const {
    return Lookup(_staticData);
}

const BuildingSData* Building::postcardStaticData() const {
    return Lookup(_postcardStaticData);
}

void Building::SetID(std::int32_t newId) {
    id = newId;
    _staticData = {};
    _postcardStaticData = {};
}

bool Building::Upgrade() {
    const BuildingSData* record = staticData();
    if (record == nullptr || record->upgrade == 0) {
        return false;
    }
    SetID(record->upgrade);
    return true;
}

std::int32_t Building::GetExp() const {
    const BuildingSData* record = staticData();
    return record ? record->level : 0;
}

}  // namespace wumble
