#pragma once

#include <memory>
#include <string>

#include "engine/prefs/pref_store.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/board/city_manager.hpp"

// The main scene as the frame benchmarks run it: headless, on the virtual clock, with the
// preferences in memory.
namespace wumble::bench {

// Runtime options on the virtual clock from the tests' start instant (2026-03-01 10:00 UTC).
[[nodiscard]] engine::RuntimeOptions VirtualClockOptions();

// The busy city as the game stores it: level 20 (every slot open), open creatures of twelve
// levels in 24 slots and slot 12 free (so the box button counts down).
[[nodiscard]] std::string BusyCityJson();

// Installs a fresh in-memory preference store whose current city is the busy city, for a
// program that builds the scene through the game's own entry points. Logs below errors are left
// out, so that a benchmark's output stays its table.
void UseBusyCityStore();

// The main scene over a city the benchmark sets up itself. From construction the preferences are
// in memory, the runtime runs on the virtual clock (VirtualClockOptions), chance is seeded with 7
// and the board works on the benchmark's city; the scene is built only by BuildScene, so that the
// city's fields and any service the scene should meet are in place first. The destructor ends the
// scene, then the city, then puts back the store it found.
class BoardWorld {
  public:
    BoardWorld();
    ~BoardWorld();
    BoardWorld(const BoardWorld&) = delete;
    BoardWorld& operator=(const BoardWorld&) = delete;

    // Grid level 20 (all 25 slots usable) with `pieces` open producing pieces in the first slots,
    // of levels 1 to `levels` in turn (ids from 10001). Before BuildScene.
    void OpenFullBoard(int pieces, int levels);
    // Builds the main scene on the city.
    void BuildScene();
    // Keeps the board as it is while something else is measured: no box arrives and the idle
    // hints stay away. After BuildScene.
    void HoldBoardStill();
    // Steps `count` frames of 1/60 s.
    void Frames(int count);
    // Ends the scene before the destructor does, for a benchmark whose own installed services
    // must outlive the scene but not the benchmark.
    void EndScene();

    [[nodiscard]] engine::Runtime& runtime() { return *runtime_; }
    [[nodiscard]] CityManager& city();

  private:
    std::unique_ptr<engine::PrefStore> previous_;
    std::unique_ptr<engine::Runtime> runtime_;
    std::unique_ptr<CityManager> city_;
};

}  // namespace wumble::bench
