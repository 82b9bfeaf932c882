/*
 * Puts typed access on top of the shared preference store and keeps no state of its own. Reading
 * can write: a getter first stores its default under an absent key and then answers from the
 * store. Booleans share the integer form, so GetBool and SetBool work on the same values as GetInt
 * and SetInt.
 */
#include "game/save/persisten_data_helper.hpp"

#include <algorithm>

#include "engine/prefs/pref_store.hpp"

namespace wumble {

std::int32_t PersistenDataHelper::GetInt(std::string_view key, std::int32_t defaultValue) {
    engine::PrefStore& store = engine::Prefs();
    // Testing for the key, not the value, keeps a stored 0 from being replaced by a nonzero
    // default.
    if (!store.HasKey(key)) {
        store.SetInt(key, defaultValue);
    }
    return store.GetInt(key, defaultValue);
}

float PersistenDataHelper::GetFloat(std::string_view key, float defaultValue) {
    engine::PrefStore& store = engine::Prefs();
    if (!store.HasKey(key)) {
        store.SetFloat(key, defaultValue);
    }
    return store.GetFloat(key, defaultValue);
}

std::string PersistenDataHelper::GetString(std::string_view key, std::string_view defaultValue) {
    engine::PrefStore& store = engine::Prefs();
    if (!store.HasKey(key)) {
        store.SetString(key, defaultValue);
    }
    return store.GetString(key, defaultValue);
}

bool PersistenDataHelper::GetBool(std::string_view key, bool defaultValue) {
    // Only 1 counts as true, so a stored 2 or -1 reads as false.
    return GetInt(key, defaultValue ? 1 : 0) == 1;
}

void PersistenDataHelper::SetInt(std::string_view key, std::int32_t value) {
    engine::Prefs().SetInt(key, value);
}

void PersistenDataHelper::SetFloat(std::string_view key, float value) {
    engine::Prefs().SetFloat(key, value);
}

void PersistenDataHelper::SetString(std::string_view key, std::string_view value) {
    engine::Prefs().SetString(key, value);
}

void PersistenDataHelper::SetBool(std::string_view key, bool value) {
    engine::Prefs().SetInt(key, value ? 1 : 0);
}

bool PersistenDataHelper::AddInt(std::string_view key, std::int32_t number,
                                 std::int32_t defaultValue) {
    engine::PrefStore& store = engine::Prefs();
    if (store.HasKey(key)) {
        // Adding in 64 bits keeps the sum exact until it is clamped: 2147483647 plus 1 gives
        // 2147483648, stored as 2147483647.
        const std::int64_t sum = static_cast<std::int64_t>(store.GetInt(key, 0)) + number;
        const std::int64_t clamped =
            std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max());
        store.SetInt(key, static_cast<std::int32_t>(clamped));
        return true;
    }
    // With number 5 and default 10, the first call stores 10 and answers false; the next stores 15
    // and answers true.
    if (defaultValue != kNoCreate) {
        store.SetInt(key, defaultValue);
    }
    return false;
}

}  // namespace wumble
