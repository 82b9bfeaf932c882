#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/scene/game_object.hpp"
#include "game/services/shop.hpp"
#include "tests/game/board/board_fixture.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble::testing {

// The main scene with the shop's state as the game installs it, a video that pays or fails as the
// test says, and the notices noted.
class ShopScene : public BoardScene {
  protected:
    void SetUp() override;
    void TearDown() override;

    // Stores the current city's coins before Build.
    void StoreCoins(std::int64_t coins);
    // The coins as stored (what a kill leaves).
    [[nodiscard]] std::int64_t StoredCoins();
    // The number of coin purchases of the item of `level` as the stored shop record says.
    [[nodiscard]] std::int32_t StoredBuyTimes(std::int32_t level);
    // The city record as stored (a new city while none is).
    [[nodiscard]] City StoredCity();

    // Taps the object at `path` (a path as the console's find takes it) at its centre through the
    // pointer; fails the test when it is not shown.
    void TapObject(std::string_view path);
    [[nodiscard]] engine::GameObject* Object(std::string_view path);

  public:
    // Object, for helpers outside the fixture.
    [[nodiscard]] engine::GameObject* Find(std::string_view path) { return Object(path); }

  protected:
    // The console's "shop" member.
    [[nodiscard]] nlohmann::ordered_json ShopState();

    test::AdsDouble ads;
    test::NoticesDouble notices;

  private:
    std::unique_ptr<Shop> shop_;
    ServiceHandle<Shop> shopInstalled_;
    ServiceHandle<Ads> adsInstalled_;
    ServiceHandle<Notices> noticesInstalled_;
};

}  // namespace wumble::testing
