/*
 * Keeps preferences in one ordered map and touches no disk, so changes always report success and
 * vanish with the object. The typed getters and setters of the base class reach it through Get and
 * Set.
 */
#include "engine/prefs/memory_pref_store.hpp"

namespace engine {

std::optional<PrefValue> MemoryPrefStore::Get(std::string_view key) const {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        return std::nullopt;
    }
    return it->second;
}

bool MemoryPrefStore::Set(std::string_view key, PrefValue value) {
    const auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    return true;
}

bool MemoryPrefStore::HasKey(std::string_view key) const {
    return values_.contains(key);
}

bool MemoryPrefStore::DeleteKey(std::string_view key) {
    const auto it = values_.find(key);
    if (it != values_.end()) {
        values_.erase(it);
    }
    return true;
}

bool MemoryPrefStore::DeleteAll() {
    values_.clear();
    return true;
}

std::vector<std::string> MemoryPrefStore::Keys() const {
    std::vector<std::string> keys;
    keys.reserve(values_.size());
    // The map iterates in ascending key order, which already gives the byte order that Keys
    // promises, so no sort is needed.
    for (const auto& [key, value] : values_) {
        keys.push_back(key);
    }
    return keys;
}

}  // namespace engine
