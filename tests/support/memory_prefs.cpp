/*
 * Swaps the process's preference store and keeps the old one to hand back, so nested objects must
 * end in reverse order.
 */
#include "tests/support/memory_prefs.hpp"

#include <utility>

#include "engine/prefs/memory_pref_store.hpp"

namespace wumble::test {

MemoryPrefs::MemoryPrefs() {
    auto store = std::make_unique<engine::MemoryPrefStore>();
    store_ = store.get();
    previous_ = engine::SetPrefStore(std::move(store));
}

MemoryPrefs::~MemoryPrefs() {
    engine::SetPrefStore(std::move(previous_));
}

}  // namespace wumble::test
