/*
 * Takes a cash icon through country changes and simulated restarts and checks which sprite its
 * image shows. Country rows and sprites are registered by hand, and an in-memory environment plays
 * the device and its stored choice. StaticDataGetter and Resources hold these as process-wide
 * state, so the fixture sets them up before the first frame and takes them away after each test.
 */
#include "game/economy/cash_icon.hpp"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/log/log.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/game_object.hpp"
#include "game/data/static_data_getter.hpp"
#include "tests/game/economy/economy_test_support.hpp"

namespace wumble::testing {
namespace {

LocalLanguageConfigSData Country(std::int32_t id, std::string code, std::string icon) {
    LocalLanguageConfigSData row;
    row.id = id;
    row.Country = std::move(code);
    row.CashIconName = std::move(icon);
    row.ExchangeRate = 1.0f;
    return row;
}

// The base SetUp runs first because MakeIcon needs its scene, and the base TearDown runs last for
// the same reason in reverse.
class CashIconTest : public EconomyFixture {
  protected:
    void SetUp() override {
        EconomyFixture::SetUp();
        table.Insert(1, Country(1, "US", "cash_us"));
        table.Insert(2, Country(2, "TH", "cash_th"));
        table.Insert(3, Country(3, "JP", "cash_jp"));  // no picture of its own
        for (const char* name : {"cash", "cash_us", "cash_th"}) {
            auto bitmap = std::make_shared<const engine::Bitmap>(4, 4);
            const std::string path = std::string("Test/") + name;
            engine::Resources::Instance().RegisterSprite(path, engine::Sprite::Whole(bitmap, path));
        }
        Restart("", "");
        image = &MakeIcon();
    }
    // Returns the Image and not the CashIcon, since the sprite on the Image is what the tests look
    // at. The icon joins `prefix` and the row's CashIconName, so "Test/" and "cash_us" give
    // "Test/cash_us".
    engine::Image& MakeIcon() {
        engine::GameObject& object = scene->CreateObject("CashIcon");
        auto& picture = object.AddComponent<engine::Image>();
        auto& icon = object.AddComponent<CashIcon>();
        icon.prefix = "Test/";
        icon.fallback = "Test/cash";
        return picture;
    }
    void TearDown() override {
        StaticDataGetter::SetEnvironment(std::make_unique<MemoryCountryEnvironment>());
        // The table is a member of the fixture, so the static getter must let go of its pointer
        // before the fixture is destroyed.
        StaticDataGetter::UseTable(nullptr);
        engine::Resources::Instance().ClearSprites();
        EconomyFixture::TearDown();
    }

    // A new run on a device in the US with what the last run stored.
    void Restart(std::string stored, std::string player) {
        auto env = std::make_unique<MemoryCountryEnvironment>();
        env->countrySide = std::move(stored);
        env->playerCountry = std::move(player);
        env->deviceCountryCode = "US";
        // The raw pointer is taken before the move hands over ownership. It is good until the next
        // SetEnvironment replaces the object.
        environment = env.get();
        StaticDataGetter::SetEnvironment(std::move(env));
        StaticDataGetter::UseTable(&table);
    }

    [[nodiscard]] std::string Shown() const {
        return image->sprite().has_value() ? image->sprite()->name : "";
    }

    StaticTable<LocalLanguageConfigSData> table;
    MemoryCountryEnvironment* environment = nullptr;
    engine::Image* image = nullptr;
};

TEST_F(CashIconTest, ThePictureFollowsTheChosenCountryAcrossRuns) {
    Frame();
    EXPECT_EQ(Shown(), "Test/cash_us");
    StaticDataGetter::ChangeCountry("TH");
    Frame();
    EXPECT_EQ(Shown(), "Test/cash_th");

    // Copied out before Restart, which replaces the environment these strings live in.
    const std::string stored = environment->countrySide;
    const std::string player = environment->playerCountry;
    Restart(stored, player);
    image = &MakeIcon();  // the next run's top bar
    Frame();
    // The device still reports US, so TH can only come from the stored choice.
    EXPECT_EQ(StaticDataGetter::GetCountry(), "TH");
    EXPECT_EQ(Shown(), "Test/cash_th");
}

TEST_F(CashIconTest, ACountryWithoutItsOwnPictureShowsTheFallbackAndSaysSo) {
    // The first frame settles on the US picture before the capture starts, so the count below
    // covers the change to JP alone.
    Frame();
    engine::log::Capture capture;
    StaticDataGetter::ChangeCountry("JP");
    Frame();
    EXPECT_EQ(Shown(), "Test/cash");
    EXPECT_TRUE(capture.Contains(engine::log::Level::Warn, "no cash picture Test/cash_jp for JP"));
    Frame();  // said once, not every frame
    EXPECT_EQ(capture.Count(engine::log::Level::Warn), 1u);
}

}  // namespace
}  // namespace wumble::testing
