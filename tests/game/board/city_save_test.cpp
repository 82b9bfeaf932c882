// The city record as saved: its JSON form, loading, and what happens to texts that cannot be read.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/log/log.hpp"
#include "game/board/city.hpp"
#include "tests/game/board/city_test_support.hpp"

namespace wumble::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

using CitySaveTest = CityFixture;

// The names are compared position by position, so moving one changes the expected text just as
// much as dropping one would. There are 17, and a field added to the city record must be added
// here at the place where it is written.
constexpr const char* kFieldOrder[] = {
    "exp",        "discover",      "discoverRebuild", "timeOfDiscoverUp", "level",
    "maxLevel",   "timeOfLevelUp", "buyCount",        "mergeCount",       "tapTap",
    "openNormal", "openMystery",   "watchVideoCount", "spawnLevel",       "rebuildCount",
    "buildings",  "BuildingGot"};

// The names come back in the order of the text because an ordered_json keeps insertion order. A
// plain nlohmann::json sorts its keys, which would hide a change of order from the comparison with
// kFieldOrder.
std::vector<std::string> Keys(const nlohmann::ordered_json& object) {
    std::vector<std::string> keys;
    for (const auto& [key, value] : object.items()) {
        keys.push_back(key);
    }
    return keys;
}

TEST_F(CitySaveTest, TheSavedTextHasEveryFieldInOrderAndEverySlotAsAnObject) {
    TestCityManager manager;
    manager.AddExp(12);
    // This writes straight into the record and marks no change. Save(false) below still writes,
    // because the board operations around it leave a change pending.
    manager.currentCity().timeOfDiscoverUp = 0.1f;
    manager.SetBuilding(4, std::make_shared<Building>(10003, true, ChestType::mystery));
    manager.Save(false);

    const auto saved = nlohmann::ordered_json::parse(StoredCity());
    EXPECT_THAT(Keys(saved), ElementsAreArray(kFieldOrder));
    EXPECT_EQ(saved["exp"], 12);
    // The raw text is searched because parsing would turn the number into a double and lose its
    // spelling. The comma in the pattern pins the end of the number, so a longer form such as
    // 0.10000000149 would not match.
    EXPECT_NE(StoredCity().find(R"("timeOfDiscoverUp":0.1,)"), std::string::npos)
        << "a float is written by its shortest text";
    // The test must stop here on a short array: `saved` is const, and indexing a const JSON array
    // past its end is undefined.
    ASSERT_EQ(saved["buildings"].size(), 25u);
    for (const auto& slot : saved["buildings"]) {
        EXPECT_THAT(Keys(slot), ElementsAre("id", "isUnpacked", "type"));
    }
    // The whole entry is compared, which also fixes the stored number of the box kind:
    // ChestType::mystery is written as 1.
    EXPECT_EQ(saved["buildings"][4],
              nlohmann::ordered_json::parse(R"({"id":10003,"isUnpacked":true,"type":1})"));
    EXPECT_EQ(saved["buildings"][0]["id"], 0) << "an empty slot is written with id 0";
    EXPECT_EQ(saved["BuildingGot"].size(), 50u);
}

// The first manager lives in its own scope and is gone before the second is made, so the second
// can know the city only through the store. Most values must come back unchanged, while
// discoverRebuild is worked out again from the board.
TEST_F(CitySaveTest, ARestartReadsTheSameCityAndRecomputesTheRebuildDiscovery) {
    {
        TestCityManager manager;
        City& city = manager.currentCity();
        // Slot 0 holds an unpacked level 4 and slot 1 a packed level 9. Only unpacked buildings
        // count for discoverRebuild, so the restart must find 4 and not 9, and the 12 set below
        // must not survive either.
        manager.SetBuilding(0, std::make_shared<Building>(10004, true, ChestType::normal));
        manager.SetBuilding(1, std::make_shared<Building>(10009, false, ChestType::normal));
        city.discoverRebuild = 12;  // reached before, and sold since
        city.discover = 12;
        city.timeOfLevelUp = 2.5f;
        // Five billion is above both 2147483647 and 4294967295, so a 32-bit step anywhere in
        // adding, writing or reading would change the value.
        manager.AddExp(5'000'000'000);
        // GotBuilding takes a level counted from 1, while BuildingGot is indexed from 0, so level
        // 3 is counted in BuildingGot[2].
        manager.GotBuilding(3);
        manager.Save(false);
    }
    TestCityManager restarted;
    const City& city = restarted.currentCity();
    EXPECT_EQ(city.discoverRebuild, 4) << "the highest unpacked level on the board";
    EXPECT_EQ(city.discover, 12);
    EXPECT_FLOAT_EQ(city.timeOfLevelUp, 2.5f);
    EXPECT_EQ(city.exp, 5'000'000'000) << "experience is a 64-bit number";
    EXPECT_EQ(city.BuildingGot[2], 1);
    EXPECT_EQ(city.buildings[0]->id, 10004);
    EXPECT_EQ(city.buildings[1]->id, 10009);
    EXPECT_FALSE(city.buildings[1]->isUnpacked);
}

TEST_F(CitySaveTest, ANewCityStartsWithTwoPackedGuideBuildings) {
    TestCityManager manager;
    const City& city = manager.currentCity();
    EXPECT_EQ(manager.currentCityName(), "Shanghai");
    // Each slot is visited so that a guide building in the wrong place fails as well as a missing
    // one. The index is printed because the same expectations run for every slot.
    for (std::size_t i = 0; i < kCitySlotCount; ++i) {
        const Building& slot = *city.buildings[i];
        if (i == 1 || i == 2) {
            EXPECT_EQ(slot.id, 10001) << i;
            EXPECT_FALSE(slot.isUnpacked) << i;
            EXPECT_EQ(slot.type, ChestType::normal) << i;
        } else {
            EXPECT_TRUE(slot.IsEmpty()) << i;
        }
    }
    EXPECT_EQ(city.discoverRebuild, 0) << "nothing is unpacked yet";
    EXPECT_EQ(city.discover, 1);
    EXPECT_EQ(city.level, 1);
    EXPECT_EQ(city.spawnLevel, 1);
    EXPECT_EQ(city.BuildingGot.size(), 50u);
    EXPECT_TRUE(manager.isCityPurchased("Shanghai"));
    // The default of -1 tells a missing key from a stored 1, so this proves that the constructor
    // wrote the highest level even though the city itself is not written yet.
    EXPECT_EQ(store().GetInt("ALL_CITY_MAX_LEVEL", -1), 1);
    EXPECT_EQ(manager.defaultId(), 10001);
    EXPECT_FALSE(store().HasKey("ShanghaiCURRENT_CITY_DATA")) << "made, not yet saved";

    // GetNewCity is called without a manager, which lets the second ladder be checked while
    // Shanghai stays the current city. The guide buildings follow the named city: the first id of
    // Guangzhou is 20001.
    const City other = CityManager::GetNewCity("Guangzhou");
    EXPECT_EQ(other.buildings[1]->id, 20001);
    EXPECT_EQ(other.buildings[2]->id, 20001);
}

// Each text is a record that can still be used in part. What is absent or too short is filled in,
// what is too long is cut, and what has the wrong kind falls back alone without spoiling its
// neighbours.
TEST_F(CitySaveTest, PartialRecordsAreReadTolerantly) {
    struct Case {
        const char* name;
        std::string text;
        std::function<void(const City&)> check;
        bool keptAside = false;  // a field of the wrong kind keeps the text under the backup key
    };
    // Thirty entries are five more than the board holds. Their ids run from 10001 to 10005 and
    // start again, so the last slot kept, index 24, must hold 10001 + 24 % 5 = 10005.
    std::string thirty = "[";
    for (int i = 0; i < 30; ++i) {
        if (i > 0) {
            thirty += ',';
        }
        thirty += R"({"id":)";
        thirty += std::to_string(10001 + i % 5);
        thirty += R"(,"isUnpacked":true,"type":0})";
    }
    thirty += "]";
    const Case cases[] = {
        {"missing fields take their initial values", R"({"level":7,"rebuildCount":2})",
         [](const City& c) {
             EXPECT_EQ(c.level, 7);
             EXPECT_EQ(c.rebuildCount, 2);
             EXPECT_EQ(c.spawnLevel, 1);
             EXPECT_EQ(c.discover, 1);
             EXPECT_EQ(c.maxLevel, 1);
             EXPECT_EQ(c.BuildingGot.size(), 50u);
             for (const auto& slot : c.buildings) {
                 // The pointer is tested before it is used: an empty slot is a Building with id 0,
                 // never a null pointer, and code that walks the slots relies on that.
                 EXPECT_TRUE(slot && slot->IsEmpty());
             }
         }},
        {"a field of the wrong kind keeps its initial value", R"({"level":"abc","exp":5})",
         [](const City& c) {
             EXPECT_EQ(c.level, 1);
             // exp stands after the bad level in the text, so reading 5 shows that one unusable
             // field does not end the reading.
             EXPECT_EQ(c.exp, 5);
         },
         true},
        {"more than 25 slots are cut", R"({"buildings":)" + thirty + "}",
         [](const City& c) {
             EXPECT_EQ(c.buildings[24]->id, 10001 + 24 % 5);
             EXPECT_TRUE(c.buildings[24]->isUnpacked);
         }},
        {"fewer slots are padded; null and non-object entries are empty",
         R"({"buildings":[{"id":10002,"isUnpacked":true,"type":3},null,7]})",
         [](const City& c) {
             EXPECT_EQ(c.buildings[0]->id, 10002);
             EXPECT_EQ(c.buildings[0]->type, ChestType::puzzle);
             // Index 1 was null, index 2 was the number 7, and 3 to 24 were absent. All three ways
             // must end in the same empty building.
             for (std::size_t i = 1; i < kCitySlotCount; ++i) {
                 ASSERT_TRUE(c.buildings[i]) << i;
                 EXPECT_TRUE(c.buildings[i]->IsEmpty()) << i;
             }
         },
         true},  // the entry 7 is of the wrong kind
        {"a short BuildingGot grows to 50 with zeros behind", R"({"BuildingGot":[1,2,3]})",
         [](const City& c) {
             // An ASSERT inside a lambda leaves only the lambda. That is enough here, since it
             // keeps the index 49 below from reaching past a vector that did not grow.
             ASSERT_EQ(c.BuildingGot.size(), 50u);
             EXPECT_EQ(c.BuildingGot[0], 1);
             EXPECT_EQ(c.BuildingGot[2], 3);
             EXPECT_EQ(c.BuildingGot[3], 0);
             EXPECT_EQ(c.BuildingGot[49], 0);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The backup key of the case before must go, because an existing backup is kept and would
        // make the HasKey check below true for a text that caused none.
        store().DeleteAll();
        store().SetString("ShanghaiCURRENT_CITY_DATA", c.text);
        TestCityManager manager;
        c.check(manager.currentCity());
        // Filling in missing fields, cutting extra slots and growing a short BuildingGot lose
        // nothing that calls for a copy, so those cases expect no backup key.
        EXPECT_EQ(store().HasKey("ShanghaiCURRENT_CITY_DATA_BAK"), c.keptAside);
    }
}

// Every case goes through the same four steps: load the text, check the corrected city, check the
// single warning and the untouched copy, then save and check the copy again.
TEST_F(CitySaveTest, FieldsOfTheWrongKindOrOutOfRangeAreKeptAsideWarnedAndMadeSane) {
    struct Case {
        const char* name;
        std::string text;
        // For a case with several bad fields this is the whole list as the warning joins it, in
        // the order of the record, for example "level, maxLevel".
        const char* field;  // named in the warning
        std::function<void(const City&)> check;
    };
    // The replacement depends on the fault. A number beyond a limit goes to that limit (discover
    // 51 becomes 50, mergeCount -4 becomes 0), a value of the wrong kind gives the initial value,
    // and a building id outside the ladder empties its slot.
    const Case cases[] = {
        {"experience as text", R"({"exp":"1","level":3})", "exp",
         [](const City& c) {
             EXPECT_EQ(c.exp, 0);
             EXPECT_EQ(c.level, 3) << "the other fields are read";
         }},
        {"a building id as text", R"({"buildings":[{"id":"10002","isUnpacked":true}]})",
         "buildings[0].id", [](const City& c) { EXPECT_TRUE(c.buildings[0]->IsEmpty()); }},
        {"a number too large for its field", R"({"exp":1e300})", "exp",
         [](const City& c) { EXPECT_EQ(c.exp, 0); }},
        {"a 10 MB string for a level", R"({"level":")" + std::string(10 << 20, '9') + R"("})",
         "level", [](const City& c) { EXPECT_EQ(c.level, 1); }},
        {"the largest level", R"({"level":2147483647,"maxLevel":2147483647})", "level, maxLevel",
         [](const City& c) {
             EXPECT_EQ(c.level, kMaxPlayerLevel);
             EXPECT_EQ(c.maxLevel, kMaxPlayerLevel);
         }},
        {"a level below the first", R"({"level":0})", "level",
         [](const City& c) { EXPECT_EQ(c.level, 1); }},
        {"a negative count", R"({"mergeCount":-4,"buyCount":2})", "mergeCount",
         [](const City& c) {
             EXPECT_EQ(c.mergeCount, 0);
             EXPECT_EQ(c.buyCount, 2);
         }},
        {"negative experience", R"({"exp":-10})", "exp",
         [](const City& c) { EXPECT_EQ(c.exp, 0); }},
        {"a discovery beyond the ladder", R"({"discover":51,"spawnLevel":99})",
         "discover, spawnLevel",
         [](const City& c) {
             EXPECT_EQ(c.discover, 50);
             EXPECT_EQ(c.spawnLevel, 50);
         }},
        {"a building the ladder does not hold",
         R"({"buildings":[null,{"id":99999,"isUnpacked":true}]})", "buildings[1].id",
         [](const City& c) { EXPECT_TRUE(c.buildings[1]->IsEmpty()); }},
        {"a box of no known kind", R"({"buildings":[{"id":10003,"isUnpacked":false,"type":9}]})",
         "buildings[0].type",
         [](const City& c) {
             // An unknown box kind costs only the kind: the building stays in its slot and its box
             // becomes a normal one.
             EXPECT_EQ(c.buildings[0]->id, 10003);
             EXPECT_EQ(c.buildings[0]->type, ChestType::normal);
         }},
        {"a negative count of buildings got", R"({"BuildingGot":[3,-1]})", "BuildingGot[1]",
         [](const City& c) {
             EXPECT_EQ(c.BuildingGot[0], 3);
             EXPECT_EQ(c.BuildingGot[1], 0);
         }},
        {"negative minutes", R"({"timeOfLevelUp":-2.5})", "timeOfLevelUp",
         [](const City& c) { EXPECT_EQ(c.timeOfLevelUp, 0.0f); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        store().DeleteAll();
        store().SetString("ShanghaiCURRENT_CITY_DATA", c.text);
        // The capture must exist before the manager, because the city is loaded, and the warning
        // raised, while the manager is constructed.
        engine::log::Capture capture;
        TestCityManager manager;
        c.check(manager.currentCity());
        EXPECT_EQ(store().GetString("ShanghaiCURRENT_CITY_DATA_BAK"), c.text);
        // One warning covers the whole record, so the cases with two bad fields also expect
        // exactly 1.
        EXPECT_EQ(capture.Count(engine::log::Level::Warn), 1u);
        // Both brackets are part of the searched text. A further field in the list would therefore
        // fail the test, not just a missing one.
        EXPECT_TRUE(capture.Contains(engine::log::Level::Warn,
                                     std::string("out of range (") + c.field + ")"));
        // The save is forced so that the corrected city is written over the raw text whether or
        // not a change is pending. From then on the backup is the only place where the original
        // text exists.
        manager.Save(true);
        EXPECT_EQ(store().GetString("ShanghaiCURRENT_CITY_DATA_BAK"), c.text)
            << "the raw text outlives the corrected save";
    }

    // A sane city raises nothing and keeps no copy.
    store().DeleteAll();
    store().SetString(
        "ShanghaiCURRENT_CITY_DATA",
        R"({"exp":40,"level":4,"maxLevel":4,"discover":3,"buildings":[{"id":10003,"isUnpacked":true,"type":1}]})");
    engine::log::Capture capture;
    TestCityManager manager;
    EXPECT_EQ(manager.currentCity().buildings[0]->id, 10003);
    EXPECT_EQ(capture.Count(engine::log::Level::Warn), 0u);
    EXPECT_FALSE(store().HasKey("ShanghaiCURRENT_CITY_DATA_BAK"));
}

TEST_F(CitySaveTest, GrowingBuildingGotIsLogged) {
    std::string forty = "[";
    for (int i = 0; i < 40; ++i) {
        if (i > 0) {
            forty += ',';
        }
        // Each entry holds its index plus one, so index 39 must read 40 and index 40 must read 0.
        // A shift or a lost entry while growing would show at that border.
        forty += std::to_string(i + 1);
    }
    forty += "]";
    store().SetString("ShanghaiCURRENT_CITY_DATA", R"({"BuildingGot":)" + forty + "}");
    engine::log::Capture capture;
    TestCityManager manager;
    const auto& got = manager.currentCity().BuildingGot;
    ASSERT_EQ(got.size(), 50u);
    EXPECT_EQ(got[39], 40);
    EXPECT_EQ(got[40], 0);
    EXPECT_EQ(got[49], 0);
    EXPECT_TRUE(
        capture.Contains(engine::log::Level::Info, "UpgradeBuildingGotSize, now=40, new=50"));
}

TEST_F(CitySaveTest, AnUnreadableCityIsKeptAsideAndReplacedByANewOne) {
    // Two of these are broken JSON, "garbage" and the object cut off after its key. The others
    // parse well but are not objects, and a city is read only from an object.
    const char* unreadable[] = {"garbage", "[1,2]", "null", "42", R"({"level":)", "\"text\""};
    for (const char* text : unreadable) {
        SCOPED_TRACE(text);
        store().DeleteAll();
        store().SetString("ShanghaiCURRENT_CITY_DATA", text);
        // These two entries belong to other parts of the game. They are stored so that the checks
        // below can show that replacing the city leaves them alone.
        store().SetString("ShanghaiCOINS", "123456");
        store().SetInt("CURRENT_LEVEL", 9);
        engine::log::Capture capture;

        TestCityManager manager;
        // The copy is checked before currentCity() is called, so the constructor alone must have
        // made it.
        EXPECT_EQ(store().GetString("ShanghaiCURRENT_CITY_DATA_BAK"), text);
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "ShanghaiCURRENT_CITY_DATA"));
        const City& city = manager.currentCity();
        EXPECT_EQ(city.buildings[1]->id, 10001) << "a new city";
        EXPECT_EQ(city.level, 1);
        EXPECT_EQ(store().GetString("ShanghaiCOINS"), "123456") << "other keys stay as they are";
        EXPECT_EQ(store().GetInt("CURRENT_LEVEL", 0), 9);

        manager.Save(true);
        EXPECT_EQ(store().GetString("ShanghaiCURRENT_CITY_DATA_BAK"), text)
            << "the copy outlives the new city's save";
    }
}

TEST_F(CitySaveTest, AnEarlierBackupIsNeverOverwritten) {
    store().SetString("ShanghaiCURRENT_CITY_DATA_BAK", "first damage");
    // This text is not JSON either, so it would be copied to the backup key if that key were free.
    // The copy that was there first wins.
    store().SetString("ShanghaiCURRENT_CITY_DATA", "second damage");
    TestCityManager manager;
    EXPECT_EQ(store().GetString("ShanghaiCURRENT_CITY_DATA_BAK"), "first damage");
}

TEST_F(CitySaveTest, AnEmptyTextMakesANewCityWithoutABackup) {
    store().SetString("ShanghaiCURRENT_CITY_DATA", "");
    TestCityManager manager;
    EXPECT_EQ(manager.currentCity().buildings[2]->id, 10001);
    EXPECT_FALSE(store().HasKey("ShanghaiCURRENT_CITY_DATA_BAK"));
}

TEST_F(CitySaveTest, ThePeriodicSaveWritesOnlyAfterAChange) {
    TestCityManager manager;
    // A freshly made city does not count as a pending change, so the unforced save leaves the
    // store without a city key.
    manager.Save(false);
    EXPECT_FALSE(store().HasKey("ShanghaiCURRENT_CITY_DATA")) << "nothing changed";

    manager.SetLevel(3);
    EXPECT_TRUE(manager.shouldSave());
    manager.Save(false);
    // Writing clears the pending change. Without that, each later periodic save would write the
    // same text again.
    EXPECT_FALSE(manager.shouldSave());
    const std::string first = StoredCity();
    EXPECT_NE(first.find(R"("level":3)"), std::string::npos);

    manager.currentCity().level = 8;  // changed without a board operation
    manager.Save(false);
    EXPECT_EQ(StoredCity(), first) << "no pending change, no write";
    // Forcing skips the test for a pending change, which is how the level set directly in the
    // record gets into the store.
    manager.Save(true);
    EXPECT_NE(StoredCity().find(R"("level":8)"), std::string::npos);
}

TEST_F(CitySaveTest, TheCityKeyIsChosenByTheStoredCurrentCity) {
    // The name has to be stored before the manager is made, because the constructor picks the
    // city, and with it the prefix of the save key, from this entry.
    store().SetString("CURRENT_CITY", "Guangzhou");
    TestCityManager manager;
    EXPECT_EQ(manager.currentCityName(), "Guangzhou");
    EXPECT_EQ(manager.currentCity().buildings[1]->id, 20001);
    manager.Save(true);
    EXPECT_TRUE(store().HasKey("GuangzhouCURRENT_CITY_DATA"));
    EXPECT_TRUE(store().HasKey("ShanghaiCURRENT_CITY_DATA") == false);
    EXPECT_TRUE(manager.isCityPurchased("Guangzhou"));
}

TEST_F(CitySaveTest, TheFirstStartSeedsTheHighestDiscoveryFromEveryCity) {
    // No ALL_CITY_MAX_LEVEL is stored yet, so the first manager must take the highest discovery
    // from the saved cities, here 17.
    store().SetString("ShanghaiCURRENT_CITY_DATA", R"({"discover":17})");
    {
        TestCityManager manager;
        EXPECT_EQ(manager.AllCityMaxLevel(), 17);
    }
    // The key now says 30 while the saved city still says 17. A second start that seeded again
    // from the cities would fall back to 17.
    store().SetInt("ALL_CITY_MAX_LEVEL", 30);
    TestCityManager later;
    EXPECT_EQ(later.AllCityMaxLevel(), 30) << "seeded once, then only raised";
    // With an argument AllCityMaxLevel raises the stored level and never lowers it: 20 leaves 30
    // in place, and 31 replaces it.
    later.AllCityMaxLevel(20);
    EXPECT_EQ(later.AllCityMaxLevel(), 30);
    later.AllCityMaxLevel(31);
    EXPECT_EQ(later.AllCityMaxLevel(), 31);
}

}  // namespace
}  // namespace wumble::testing
