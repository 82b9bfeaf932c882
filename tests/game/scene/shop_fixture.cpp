/*
 * Gives shop tests a board scene with a newly made shop and doubles for videos and notices
 * installed as services. Tests set what is stored, build the scene, tap objects by path, then read
 * back what the game wrote to the preference store. Several tests call TearDown and SetUp again
 * inside a loop, so both must leave the fixture ready for another run.
 */
#include "tests/game/scene/shop_fixture.hpp"

#include "engine/json/json.hpp"
#include "engine/prefs/pref_store.hpp"
#include "engine/scene/scene.hpp"
#include "game/economy/economy_module.hpp"
#include "game/economy/shop_manager.hpp"

namespace wumble::testing {

void ShopScene::SetUp() {
    BoardScene::SetUp();
    // The quick-buy offer starts when the launch page ends.
    withLaunchPage = true;
    // Cleared here because a test that loops over cases reuses the fixture, and placements or
    // notices of the last case would be counted again.
    ads = {};
    notices = {};
    shop_ = MakeShopService();
    shopInstalled_.Reset(*shop_);
    adsInstalled_.Reset(ads);
    noticesInstalled_.Reset(notices);
}

void ShopScene::TearDown() {
    // The board goes first, while the shop, ads and notices it may call are still installed.
    BoardScene::TearDown();
    noticesInstalled_.End();
    adsInstalled_.End();
    shopInstalled_.End();
}

void ShopScene::StoreCoins(std::int64_t coins) {
    engine::Prefs().SetString("ShanghaiCOINS", std::to_string(coins));
}

std::int64_t ShopScene::StoredCoins() {
    // -1 tells an amount that was never stored from a stored zero.
    return std::stoll(engine::Prefs().GetString("ShanghaiCOINS", "-1"));
}

std::int32_t ShopScene::StoredBuyTimes(std::int32_t level) {
    const auto model =
        engine::json::Parse<ShopItemListModel>(engine::Prefs().GetString("ShanghaiShop"));
    EXPECT_TRUE(model.has_value());
    if (model) {
        for (const ShopItemData& data : model->shopItemDataList) {
            // Level 2 is item 10002. The -1 below means no such item, 0 an item without coin
            // purchases.
            if (data.id == 10000 + level) {
                return data.buyTimes;
            }
        }
    }
    return -1;
}

City ShopScene::StoredCity() {
    const std::string text = engine::Prefs().GetString("ShanghaiCURRENT_CITY_DATA");
    if (text.empty()) {
        return CityManager::GetNewCity("Shanghai");
    }
    const auto city = CityFromJson(text);
    EXPECT_TRUE(city.has_value());
    return city.value_or(City{});
}

engine::GameObject* ShopScene::Object(std::string_view path) {
    const std::vector<engine::GameObject*> found = runtime().scene().FindAll(path);
    EXPECT_LE(found.size(), 1u) << path << " names several objects";
    return found.empty() ? nullptr : found.front();
}

void ShopScene::TapObject(std::string_view path) {
    const engine::GameObject* object = Object(path);
    ASSERT_NE(object, nullptr) << path;
    ASSERT_TRUE(object->activeInHierarchy()) << path;
    Tap(object->transform().WorldCenter());
}

nlohmann::ordered_json ShopScene::ShopState() {
    nlohmann::ordered_json state = nlohmann::ordered_json::object();
    AddShopState(state);
    return state["shop"];
}

}  // namespace wumble::testing
