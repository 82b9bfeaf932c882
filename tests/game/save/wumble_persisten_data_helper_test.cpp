/*
 * Exercises the video usage record, a map of maps of integers held in memory, and its JSON text
 * under one store key. Init loads the text into the map, or leaves the map empty and copies an
 * unreadable text to a second key. GetVideoUsageStr writes the map out with its keys in sorted
 * order.
 */
#include "game/save/wumble_persisten_data_helper.hpp"

#include <gtest/gtest.h>

#include "engine/log/log.hpp"
#include "engine/prefs/pref_store.hpp"
#include "tests/game/save/store_fixture.hpp"

namespace wumble {
namespace {

class VideoUsageTest : public testing::StoreTest {
  protected:
    // The map outlives each case's store, so it is cleared on both sides or entries would leak
    // into the next case.
    void SetUp() override { WumblePersistenDataHelper::videoUsage().clear(); }
    void TearDown() override { WumblePersistenDataHelper::videoUsage().clear(); }
};

TEST_F(VideoUsageTest, FirstInitStoresAnEmptyObject) {
    WumblePersistenDataHelper::Init();
    EXPECT_EQ(store().GetString("Key_VideoUsage"), "{}");
    EXPECT_TRUE(WumblePersistenDataHelper::videoUsage().empty());
    EXPECT_EQ(WumblePersistenDataHelper::GetVideoUsageStr(), "{}");
}

TEST_F(VideoUsageTest, InitReadsTheStoredRecord) {
    store().SetString("Key_VideoUsage", R"({"spin":{"lv":2,"all":7},"shop":{}})");
    WumblePersistenDataHelper::Init();
    const auto& usage = WumblePersistenDataHelper::videoUsage();
    ASSERT_EQ(usage.size(), 2u);
    EXPECT_EQ(usage.at("spin").at("lv"), 2);
    EXPECT_EQ(usage.at("spin").at("all"), 7);
    EXPECT_TRUE(usage.at("shop").empty());
    EXPECT_EQ(WumblePersistenDataHelper::GetVideoUsageStr(),
              R"({"shop":{},"spin":{"all":7,"lv":2}})");
}

TEST_F(VideoUsageTest, ResetLevelZeroesOrAddsLvInEveryInnerMap) {
    store().SetString("Key_VideoUsage", R"({"a":{"lv":4,"n":1},"b":{"n":2}})");
    WumblePersistenDataHelper::Init();
    // "b" has no "lv" and gains one at 0; the "n" counters stay as they were.
    WumblePersistenDataHelper::ResetLevel();
    EXPECT_EQ(WumblePersistenDataHelper::GetVideoUsageStr(),
              R"({"a":{"lv":0,"n":1},"b":{"lv":0,"n":2}})");
}

TEST_F(VideoUsageTest, AnUnreadableRecordIsKeptAsideAndTheRunGoesOnEmpty) {
    // The texts fail at different depths, from no JSON at all down to 4294967296, which is 2^32
    // and does not fit in 32 bits.
    const char* unreadable[] = {
        "not json",           "[1,2]",
        R"({"a":3})",         R"({"a":{"n":"x"}})",
        R"({"a":{"n":1.5}})", R"({"a":{"n":4294967296}})",
    };
    for (const char* text : unreadable) {
        // An existing backup is kept, so the last round's copy must go first or the check below
        // would see the earlier text.
        store().DeleteKey("Key_VideoUsage_corrupt");
        store().SetString("Key_VideoUsage", text);
        // A leftover entry proves that a failed Init empties the map.
        WumblePersistenDataHelper::videoUsage()["old"]["lv"] = 1;
        engine::log::Capture capture;
        WumblePersistenDataHelper::Init();
        EXPECT_TRUE(WumblePersistenDataHelper::videoUsage().empty()) << text;
        EXPECT_EQ(store().GetString("Key_VideoUsage_corrupt"), text);
        EXPECT_EQ(store().GetString("Key_VideoUsage"), text) << "the original stays in place";
        EXPECT_EQ(capture.Count(engine::log::Level::Error), 1u) << text;
    }
}

TEST_F(VideoUsageTest, AnEarlierBackupIsNotOverwritten) {
    store().SetString("Key_VideoUsage_corrupt", "first");
    store().SetString("Key_VideoUsage", "second");
    WumblePersistenDataHelper::Init();
    EXPECT_EQ(store().GetString("Key_VideoUsage_corrupt"), "first");
    EXPECT_EQ(store().GetString("Key_VideoUsage"), "second");
}

}  // namespace
}  // namespace wumble
