/*
 * Puts typed access and scope guards on top of the virtual store calls, and owns the process's
 * current store. Typed getters and setters convert to and from PrefValue around Get and Set. The
 * guards pair each begin with an end, and Prefs and SetPrefStore share one static pointer that is
 * never left null.
 */
#include "engine/prefs/pref_store.hpp"

#include "engine/prefs/memory_pref_store.hpp"

namespace engine {

PrefType TypeOf(const PrefValue& value) {
    // The cases follow the order of alternatives in PrefValue, so reordering the variant would
    // mislabel values.
    switch (value.index()) {
        case 0:
            return PrefType::Int;
        case 1:
            return PrefType::Float;
        default:
            return PrefType::String;
    }
}

std::int32_t PrefStore::GetInt(std::string_view key, std::int32_t defaultValue) const {
    // Get returns a copy, and the pointer below aims into it, so the local must live until the
    // return.
    const auto value = Get(key);
    const auto* stored = value ? std::get_if<std::int32_t>(&*value) : nullptr;
    return stored ? *stored : defaultValue;
}

float PrefStore::GetFloat(std::string_view key, float defaultValue) const {
    const auto value = Get(key);
    const auto* stored = value ? std::get_if<float>(&*value) : nullptr;
    return stored ? *stored : defaultValue;
}

std::string PrefStore::GetString(std::string_view key, std::string_view defaultValue) const {
    auto value = Get(key);
    auto* stored = value ? std::get_if<std::string>(&*value) : nullptr;
    return stored ? std::move(*stored) : std::string(defaultValue);
}

bool PrefStore::SetInt(std::string_view key, std::int32_t value) {
    return Set(key, value);
}
bool PrefStore::SetFloat(std::string_view key, float value) {
    return Set(key, value);
}
bool PrefStore::SetString(std::string_view key, std::string_view value) {
    return Set(key, std::string(value));
}

PrefTransaction::PrefTransaction(PrefStore& store) : store_(store) {
    store_.BeginTransaction();
}

PrefTransaction::PrefTransaction() : PrefTransaction(Prefs()) {}

PrefTransaction::~PrefTransaction() {
    (void)store_.EndTransaction();
}

PrefGroup::PrefGroup(PrefStore& store) : store_(store) {
    store_.BeginGroup();
}

PrefGroup::~PrefGroup() {
    (void)store_.EndGroup();
}

namespace {

std::unique_ptr<PrefStore>& Current() {
    static std::unique_ptr<PrefStore> store = std::make_unique<MemoryPrefStore>();
    return store;
}

}  // namespace

PrefStore& Prefs() {
    return *Current();
}

std::unique_ptr<PrefStore> SetPrefStore(std::unique_ptr<PrefStore> store) {
    if (!store) {
        store = std::make_unique<MemoryPrefStore>();
    }
    // After the swap the parameter holds the previous store. References from earlier Prefs calls
    // still point at that one and die with it.
    std::swap(Current(), store);
    return store;
}

}  // namespace engine
