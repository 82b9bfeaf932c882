#pragma once

#include <memory>

#include "engine/prefs/pref_store.hpp"

namespace wumble::test {

// A fresh in-memory preference store installed as the process's store for this object's
// lifetime; the store that was installed before is put back when it ends.
class MemoryPrefs {
  public:
    MemoryPrefs();
    ~MemoryPrefs();
    MemoryPrefs(const MemoryPrefs&) = delete;
    MemoryPrefs& operator=(const MemoryPrefs&) = delete;

    // The installed store, owned by the process while this object lives.
    [[nodiscard]] engine::PrefStore& store() { return *store_; }

  private:
    engine::PrefStore* store_;
    std::unique_ptr<engine::PrefStore> previous_;
};

}  // namespace wumble::test
