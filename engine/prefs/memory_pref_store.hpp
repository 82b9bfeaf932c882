#pragma once

#include <functional>
#include <map>

#include "engine/prefs/pref_store.hpp"

namespace engine {

// A store that lives as long as the object: for tests and for running without a data folder.
class MemoryPrefStore final : public PrefStore {
  public:
    [[nodiscard]] std::optional<PrefValue> Get(std::string_view key) const override;
    bool Set(std::string_view key, PrefValue value) override;
    [[nodiscard]] bool HasKey(std::string_view key) const override;
    bool DeleteKey(std::string_view key) override;
    bool DeleteAll() override;
    [[nodiscard]] std::vector<std::string> Keys() const override;

  private:
    std::map<std::string, PrefValue, std::less<>> values_;
};

}  // namespace engine
