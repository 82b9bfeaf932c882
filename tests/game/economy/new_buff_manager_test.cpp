/*
 * Exercises the manager that sums boosts by type, empties itself on a city change and lets a
 * registered source fill it again. Sums are cached when read, so the tests read a sum first and
 * then change the records to show that the cache is renewed. The last test checks the game's own
 * boost table and how an effect is written into a title.
 */
#include "game/economy/new_buff_manager.hpp"

#include <gtest/gtest.h>

#include <vector>

#include "game/core/event_define.hpp"
#include "game/core/event_manager.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/data/static_data_manager.hpp"
#include "tests/support/game_world.hpp"

namespace wumble {
namespace {

BuffSData Record(std::int32_t id, const char* type, float effect) {
    BuffSData record;
    record.id = id;
    record.buffType = type;
    record.effect = effect;
    return record;
}

class NewBuffManagerTest : public test::ServicesTest {
  protected:
    // The manager is a singleton, so it is destroyed on both sides of a test to keep records and
    // the rebuild source from reaching the next one.
    void SetUp() override { NewBuffManager::DestroyInstance(); }
    void TearDown() override { NewBuffManager::DestroyInstance(); }
};

TEST_F(NewBuffManagerTest, EachTypeSumsItsRecordsUntilTheNextChange) {
    const std::vector<BuffSData> records = {
        Record(1, "Increace", 0.1f), Record(2, "Increace", 0.05f), Record(3, "Mystery", 0.2f),
        Record(4, "DoubleCrit", 0.25f), Record(5, "Speed", 0.5f)};
    NewBuffManager& buffs = NewBuffManager::Instance();
    for (const BuffSData& record : records) {
        buffs.AddBuff(record);
    }
    struct Case {
        std::int32_t type;
        float sum;
    };
    // Type 0 sums two records, 0.1 + 0.05. Types outside the known range, such as 3 and -1, give 0
    // instead of failing.
    for (const Case c :
         {Case{0, 0.15f}, Case{1, 0.2f}, Case{2, 0.25f}, Case{3, 0.0f}, Case{-1, 0.0f}}) {
        EXPECT_FLOAT_EQ(buffs.GetBuffbyType(c.type), c.sum) << c.type;
    }
    // The record of an unknown type was left out; a removal changes the cached sum.
    EXPECT_EQ(buffs.buffs().size(), 3u);
    // The sum for this type was read above and is cached, so the removal has to renew it.
    buffs.RemoveBuff(records[0]);
    EXPECT_FLOAT_EQ(buffs.GetBuffbyType(BuffType::Increace), 0.05f);
    // Removing a record that is already gone must leave the sum alone, not take 0.1 off a second
    // time.
    buffs.RemoveBuff(records[0]);
    EXPECT_FLOAT_EQ(buffs.GetBuffbyType(BuffType::Increace), 0.05f);
    // The same record may be added twice and then counts twice: 0.2 + 0.2.
    buffs.AddBuff(records[2]);
    EXPECT_FLOAT_EQ(buffs.GetBuffbyType(BuffType::Mystery), 0.4f);
}

TEST_F(NewBuffManagerTest, ACityChangeClearsThenAddsTheNewCitysBoosts) {
    const BuffSData old = Record(1, "Increace", 0.3f);
    const BuffSData next = Record(2, "Mystery", 0.1f);
    NewBuffManager& buffs = NewBuffManager::Instance();
    // The source runs after the clear, whatever registered for the change first.
    std::vector<float> seenAtRebuild;
    // Registering the source does not run it. It captures locals of this test by reference, so the
    // manager must be destroyed in TearDown before another city change can call it.
    buffs.SetRebuildSource([&](NewBuffManager& manager) {
        seenAtRebuild.push_back(manager.GetBuffbyType(BuffType::Increace));
        manager.AddBuff(next);
    });
    buffs.AddBuff(old);
    EXPECT_FLOAT_EQ(buffs.GetBuffbyType(BuffType::Increace), 0.3f);
    ChangeCityTimeArgs args;
    EventManager::Instance().DispatchEvent(EventDefine::CityChange, nullptr, &args);
    // One entry of 0 shows that the source ran once and found the old 0.3 already cleared.
    EXPECT_EQ(seenAtRebuild, std::vector<float>{0.0f});
    EXPECT_FLOAT_EQ(buffs.GetBuffbyType(BuffType::Increace), 0.0f);
    EXPECT_FLOAT_EQ(buffs.GetBuffbyType(BuffType::Mystery), 0.1f);
}

TEST_F(NewBuffManagerTest, EveryShippedBoostHasAKnownTypeAndShowsItsPercent) {
    const auto* table = WumbleStaticDataManager::Instance().getDict<BuffSData>();
    ASSERT_NE(table, nullptr);
    // An empty table would let the loop below pass without checking a row.
    ASSERT_GT(table->Count(), 0u);
    for (const BuffSData* row : table->Rows()) {
        EXPECT_TRUE(ParseBuffType(row->buffType).has_value()) << row->id << " " << row->buffType;
    }
    struct Case {
        const char* title;
        float effect;
        const char* shown;
    };
    // The effect is a fraction shown as a percentage without trailing zeros: 0.125 gives 12.5,
    // while 0.2 gives 20 despite the float's rounding error.
    for (const Case c :
         {Case{"Coins +{0}%", 0.05f, "Coins +5%"}, Case{"Coins +{0}%", 0.2f, "Coins +20%"},
          Case{"Double production chance {0}%", 0.125f, "Double production chance 12.5%"}}) {
        BuffSData record;
        record.title = c.title;
        record.effect = c.effect;
        EXPECT_EQ(GetTitle(record), c.shown);
    }
}

}  // namespace
}  // namespace wumble
