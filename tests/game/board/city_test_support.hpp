#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/resources/resources.hpp"
#include "game/board/city_manager.hpp"
#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "tests/support/game_world.hpp"

namespace wumble::testing {

// The ladder the city tests run on: Shanghai levels 1-50 (ids 10001-10050, 10050 at the top) and
// Guangzhou levels 1-3 (ids 20001-20003). Installed before the game's registry is first used.
inline std::string TestBuildingTable() {
    std::string text =
        "id,title,group,icon,coldIcon,level,upgrade,anim\n"
        "int,string,string,string,string,int,int,int\n"
        "id,name,city,icon,cold icon,level,next,anim\n";
    for (int level = 1; level <= 50; ++level) {
        const int id = 10000 + level;
        const int next = level < 50 ? id + 1 : 0;
        text += std::to_string(id) + ",B" + std::to_string(level) + ",Shanghai,i,c," +
                std::to_string(level) + "," + std::to_string(next) + ",0\n";
    }
    for (int level = 1; level <= 3; ++level) {
        const int id = 20000 + level;
        const int next = level < 3 ? id + 1 : 0;
        text += std::to_string(id) + ",G" + std::to_string(level) + ",Guangzhou,i,c," +
                std::to_string(level) + "," + std::to_string(next) + ",0\n";
    }
    return text;
}

using test::TestCityManager;

// The shared test world without a city of its own (each test makes its managers): a fresh
// in-memory store, a clock that moves only when told, and every service at its null object.
class CityFixture : public ::testing::Test {
  protected:
    static constexpr std::int64_t kStartMs = test::kTestStartUtcMs;

    void SetUp() override {
        test::WorldOptions options;
        options.city = false;
        world_.emplace(options);
    }

    void TearDown() override { world_.reset(); }

    engine::PrefStore& store() { return world_->store(); }
    engine::ManualClockSource& clock() { return world_->clock(); }
    test::ManualClock& wallClock() { return world_->wallClock(); }

    std::string StoredCity(const std::string& name = "Shanghai") {
        return store().GetString(name + "CURRENT_CITY_DATA");
    }

  private:
    std::optional<test::GameWorld> world_;
};

// Records the events the city raises, with the seconds of "City::CityChange" and the building of
// the discovery events.
class EventLog {
  public:
    struct Entry {
        std::string name;
        void* sender = nullptr;
        std::int32_t seconds = -1;
        const BuildingSData* building = nullptr;
    };

    static constexpr std::array<EventName, 5> kNames = {
        EventDefine::CityChange, EventDefine::MergeDiscover, EventDefine::MergeRebuildDiscover,
        EventDefine::BuyHouse, EventDefine::SpawnLevelChange};

    EventLog() { ConnectAll(std::make_index_sequence<kNames.size()>{}); }

    [[nodiscard]] std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : entries) {
            names.push_back(e.name);
        }
        return names;
    }

    std::vector<Entry> entries;
    // Called while an event is dispatched, after it is logged.
    std::function<void(const Entry&)> onEvent;

  private:
    template <std::size_t... I>
    void ConnectAll(std::index_sequence<I...>) {
        (connections_.push_back(EventManager::Instance().Connect(
             kNames[I], EventHandler::Bind<&EventLog::On<I>>(*this))),
         ...);
    }

    template <std::size_t I>
    void On(void* sender, const EventArgs* args) {
        Entry entry{std::string(kNames[I].Name()), sender};
        if (const auto* change = EventArgsAs<ChangeCityTimeArgs>(args)) {
            entry.seconds = change->seconds;
        }
        if (const auto* discover = EventArgsAs<MergeDiscoverArgs>(args)) {
            entry.building = discover->building;
        }
        entries.push_back(entry);
        if (onEvent) {
            onEvent(entries.back());
        }
    }

    std::vector<EventConnection> connections_;
};

}  // namespace wumble::testing
