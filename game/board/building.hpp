#pragma once

#include <cstdint>

#include "engine/json/json.hpp"
#include "game/data/static_data.hpp"

namespace wumble {

// The kind of box a piece arrived in; stored as its integer.
enum class ChestType : std::int32_t { normal = 0, mystery = 1, free = 2, puzzle = 3 };

// One board piece as stored in the city record. Board pieces hold the same Building object that
// the city record holds (shared), so a change on a piece is a change of the saved city.
class Building {
  public:
    std::int32_t id = 0;  // building record id; 0: the slot is empty
    bool isUnpacked = false;
    ChestType type = ChestType::normal;

    Building() = default;
    Building(std::int32_t buildingId, bool unpacked, ChestType chestType)
        : id(buildingId), isUnpacked(unpacked), type(chestType) {}

    // The building record of `id` from the game's registry, looked up once and kept until `id`
    // changes; none for an empty building or an id the table does not hold (logged by the
    // registry).
    [[nodiscard]] const BuildingSData* staticData() const;
    // The same record, cached separately for the postcard views.
    [[nodiscard]] const BuildingSData* postcardStaticData() const;

    [[nodiscard]] bool IsEmpty() const { return id == 0; }
    void SetID(std::int32_t newId);
    // Takes the next level (the record's `upgrade`) and answers true; answers false and changes
    // nothing at the top of the ladder or without a record.
    bool Upgrade();
    // The record's level; 0 without a record.
    [[nodiscard]] std::int32_t GetExp() const;

    WUMBLE_RECORD_INSIDE(Building, id, isUnpacked, type)

  private:
    struct Cache {
        bool looked = false;
        std::int32_t forId = 0;
        const BuildingSData* record = nullptr;
    };
    [[nodiscard]] const BuildingSData* Lookup(Cache& cache) const;

    mutable Cache _staticData;
    mutable Cache _postcardStaticData;
};

}  // namespace wumble
