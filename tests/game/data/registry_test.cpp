/*
 * Exercises the path from CSV text to typed records, and the extra checks the game's own registry
 * runs on its tables. Most tests hand a table's text to Resources through Table, initialise a
 * registry, load the table and then examine the records, LoadFailure and the captured log. Lookups
 * go either by record type (getDict, getDictData) or by table path (getDictCount, LoadFailure),
 * and the tests cover both. The overrides sit in a process-wide singleton, so the fixture clears
 * them after each test. The language choice test at the end needs neither a table nor a registry.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/log/log.hpp"
#include "engine/resources/resources.hpp"
#include "game/data/enum_registry.hpp"
#include "game/data/static_data_extensions.hpp"
#include "game/data/static_data_manager.hpp"

namespace wumble {
namespace {

// Tables given as text overrides; every test starts from the shipped assets.
class RegistryTest : public ::testing::Test {
  protected:
    // Resources outlives the fixture, so an override left in place would be read by the next test
    // that loads the same path.
    void TearDown() override { engine::Resources::Instance().ClearOverrides(); }
    static void Table(const std::string& pathID, const std::string& text) {
        engine::Resources::Instance().OverrideText("CSV/" + pathID, text);
    }
};

TEST_F(RegistryTest, RowsMapToFieldsByExactHeaderName) {
    // "Level" and "extra" match no field and are passed over without failing the load. The 8 still
    // reaches upgrade, although a skipped column stands right before it.
    Table("t", "id,title,Level,extra,upgrade\nint,string,int,string,int\n-\n7,Seven,3,x,8\n");
    StaticDataManager registry;
    ASSERT_TRUE(registry.Init());
    ASSERT_TRUE(registry.LoadCSV<BuildingSData>("t"));
    const BuildingSData* row = registry.getDictData<BuildingSData>(7);
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->title, "Seven");
    EXPECT_EQ(row->upgrade, 8);
    EXPECT_EQ(row->level, 0);  // "Level" is not "level": the field keeps its default
    EXPECT_EQ(row->group, "");
    EXPECT_EQ(registry.getDictCount("t"), 1);

    // Loading the path again would free records that callers hold: refused.
    Table("t", "id,title\nint,string\n-\n7,Other\n8,Eight\n");
    engine::log::Capture capture;
    EXPECT_FALSE(registry.LoadCSV<BuildingSData>("t"));
    // Compares addresses, not contents: the record handed out before the refused load must be the
    // very one the registry still holds.
    EXPECT_EQ(registry.getDictData<BuildingSData>(7), row);
    EXPECT_EQ(row->title, "Seven");
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "Table CSV/t is loaded already"));
}

// The gap in the values matters: Wild is the second member but has the value 4, so a loader that
// stored the position would give 1 and be noticed.
enum class Mood { Calm = 0, Wild = 4 };

// A record of every field kind, read from a table whose type row names an enumeration.
struct MixedSData : StaticData {
    std::int32_t id = 0;
    Mood mood = Mood::Calm;
    float speed = 0.0f;
    double weight = 0.0;
    std::int64_t big = 0;
    bool shiny = false;
    std::string name;

    // Pairs each column name with the member it fills. The loader takes the pairs from the type
    // and matches them to the header by name, so a member left out here would not be filled.
    static constexpr auto Fields() {
        using S = MixedSData;
        return std::tuple{Field("id", &S::id),       Field("mood", &S::mood),
                          Field("speed", &S::speed), Field("weight", &S::weight),
                          Field("big", &S::big),     Field("shiny", &S::shiny),
                          Field("name", &S::name)};
    }
};

TEST_F(RegistryTest, EveryFieldKindIncludingRegisteredEnumerations) {
    // Has to come before the load, because the type row of the table names Mood and the loader
    // must know its members by then. TearDown clears only the text overrides, not this
    // registration.
    EnumRegistry::Instance().Register("Mood", {{"Calm", 0}, {"Wild", 4}});
    // 9000000000 is beyond the 32-bit maximum of 2147483647, so it arrives whole only if it is
    // read as 64 bits. The quotes keep "a, b" one cell despite its comma. Row 2 leaves speed,
    // weight, big and name empty, which is allowed even for number columns.
    Table("mixed",
          "id,mood,speed,weight,big,shiny,name\nint,Mood,float,int,long,bool,string\n-\n"
          "1,Wild,2.5,3,9000000000,1,\"a, b\"\n2,Calm,,,,true,\n");
    StaticDataManager registry;
    registry.Init();
    ASSERT_TRUE(registry.LoadCSV<MixedSData>("mixed"));
    const MixedSData* one = registry.getDictData<MixedSData>(1);
    ASSERT_NE(one, nullptr);
    EXPECT_EQ(one->mood, Mood::Wild);
    EXPECT_EQ(one->speed, 2.5f);
    EXPECT_EQ(one->weight, 3.0);  // a whole number into a floating field
    EXPECT_EQ(one->big, 9000000000);
    EXPECT_TRUE(one->shiny);
    EXPECT_EQ(one->name, "a, b");
    const MixedSData* two = registry.getDictData<MixedSData>(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(two->mood, Mood::Calm);
    EXPECT_EQ(two->speed, 0.0f);
    EXPECT_FALSE(two->shiny);  // only "1" is true
    EXPECT_EQ(two->name, "");

    // Needs a second registry, since the first holds "mixed" already and would refuse the path
    // before reading the new text.
    Table("mixed", "id,mood\nint,Mood\n-\n1,Sleepy\n");
    StaticDataManager broken;
    broken.Init();
    EXPECT_FALSE(broken.LoadCSV<MixedSData>("mixed"));
    EXPECT_EQ(broken.LoadFailure("mixed")->reason, "column mood: \"Sleepy\" is no member of Mood");
}

// The row key is the id cell only if the first column is headed exactly "id"; otherwise it is the
// row's position, counted from 0.
TEST_F(RegistryTest, RowKeysAndDuplicates) {
    struct Case {
        const char* what;
        std::string text;
        // Keys and titles run in parallel and in table order: keys[i] belongs to the row titled
        // titles[i].
        std::vector<std::int32_t> keys;
        std::vector<std::string> titles;
        int duplicateLogs;
    };
    // With "ID" the cells 5 and 9 play no part and the rows become 0 and 1. In the third table the
    // blank line uses up no position, so "b" gets 1 and not 2, and its id of 9 is not the key
    // either. In the last one 5,b is dropped with one logged error, while 6,c after it still loads
    // and the load as a whole succeeds.
    const Case cases[] = {
        {"id column keys rows", "id,title\nint,string\n-\n5,a\n9,b\n", {5, 9}, {"a", "b"}, 0},
        {"ID in capitals keys by position",
         "ID,title\nint,string\n-\n5,a\n9,b\n",
         {0, 1},
         {"a", "b"},
         0},
        {"first column not id keys by position, empty rows take none",
         "title,id\nstring,int\n-\na,5\n\nb,9\n",
         {0, 1},
         {"a", "b"},
         0},
        {"duplicate key keeps the first row",
         "id,title\nint,string\n-\n5,a\n5,b\n6,c\n",
         {5, 6},
         {"a", "c"},
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table("t", c.text);
        // A registry takes a path only once, so the cases, which share the path "t", each need a
        // new one.
        StaticDataManager registry;
        registry.Init();
        engine::log::Capture capture;
        ASSERT_TRUE(registry.LoadCSV<TaskSData>("t"));
        const auto* table = registry.getDict<TaskSData>();
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(table->Keys(), c.keys);
        std::vector<std::string> titles;
        for (const auto* row : table->Rows()) {
            titles.push_back(row->title);
        }
        EXPECT_EQ(titles, c.titles);
        // Counts instead of searching, so that the cases with 0 also prove that the load logged no
        // error at all.
        EXPECT_EQ(capture.Count(engine::log::Level::Error),
                  static_cast<std::size_t>(c.duplicateLogs));
        if (c.duplicateLogs > 0) {
            // The text is Chinese for "duplicate key = 5" and names the key of the dropped row.
            EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "重复的key = 5"));
        }
    }
}

// A load is all or nothing: one bad cell, type or quote discards the whole table, and the registry
// keeps the line and the reason for LoadFailure.
TEST_F(RegistryTest, BrokenTableFailsWithTableLineAndReason) {
    struct Case {
        const char* what;
        std::string text;  // empty: no resource at all
        // Counted from 1 in the whole text: header 1, types 2, explanations 3, first data row 4.
        int line;
        std::string reason;
    };
    const Case cases[] = {
        {"unknown type", "id,title\nint,list\n-\n", 2, "error type:list"},
        {"malformed number", "id,level\nint,int\n-\n1,1\n2,two\n", 5,
         "column level: malformed int \"two\""},
        {"text into a number field", "id,level\nint,string\n-\n1,1\n", 4,
         "column level: type string does not fit the field"},
        {"fraction into a whole field", "id,level\nint,float\n-\n1,1.5\n", 4,
         "column level: type float does not fit the field"},
        // Not read as the rows it swallowed: the quote is named where it opened.
        {"unclosed quote",
         "id,group,level\nint,string,int\n-\n1,Shanghai,1\n2,\"Shanghai,2\n3,Shanghai,3\n", 5,
         "a double quote opened in this line is never closed"},
        {"unclosed quote in the header", "id,\"title\nint,string\n-\n", 1,
         "a double quote opened in this line is never closed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Table("t", c.text);
        StaticDataManager registry;
        registry.Init();
        engine::log::Capture capture;
        EXPECT_FALSE(registry.LoadCSV<BuildingSData>("t"));
        EXPECT_EQ(registry.getDict<BuildingSData>(), nullptr);  // nothing partial
        const TableLoadError* error = registry.LoadFailure("t");
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->line, c.line);
        EXPECT_EQ(error->reason, c.reason);
        // The log and Message() have to carry the same sentence, put together here from the line
        // and the reason.
        const std::string expected =
            "Table CSV/t failed to load at line " + std::to_string(c.line) + ": " + c.reason;
        EXPECT_EQ(error->Message(), expected);
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, expected));
    }
    StaticDataManager registry;
    registry.Init();
    // No text was read, so there is no line to name and the message leaves out the "at line" part.
    EXPECT_FALSE(registry.LoadCSV<BuildingSData>("no_such_table"));
    ASSERT_NE(registry.LoadFailure("no_such_table"), nullptr);
    EXPECT_EQ(registry.LoadFailure("no_such_table")->Message(),
              "Table CSV/no_such_table failed to load: resource not found");
}

TEST_F(RegistryTest, GameRegistryReportsAnUnreadableLadderAndLoadsTheRest) {
    // Only this table is replaced; the others come from the shipped assets. Row 10001 is well
    // formed and is lost with the bad row after it.
    Table("building", "id,level\nint,int\n-\n10001,1\n10002,x\n");
    WumbleStaticDataManager registry;
    engine::log::Capture capture;
    // Init answers true although a table failed, so its result says nothing about the tables.
    // Callers learn of a failure from LoadFailure, LoadFailures or a null lookup.
    EXPECT_TRUE(registry.Init());
    const TableLoadError* error = registry.LoadFailure(WumbleStaticDataManager::kBuilding);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->table, "CSV/building");
    EXPECT_EQ(error->line, 5);
    EXPECT_EQ(registry.LoadFailures().size(), 1u);
    EXPECT_TRUE(
        capture.Contains(engine::log::Level::Error, "CSV/building failed to load at line 5"));
    EXPECT_EQ(registry.getDict<BuildingSData>(), nullptr);
    EXPECT_NE(registry.getDict<TaskSData>(), nullptr);
    EXPECT_EQ(registry.getDictData<BuildingSData>(10001), nullptr);
    // Chinese for "table not found: BuildingSData". The message names the record type, not the
    // path, because a failed load leaves the type without a table.
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "找不到表：BuildingSData"));
}

// These tables parse without error; what refuses them is the check of the upgrade links. From any
// building the links must lead through buildings of the same group to one whose upgrade is 0, or
// the whole table is dropped.
TEST_F(RegistryTest, GameRegistryRefusesALadderCutShort) {
    struct Case {
        const char* name;
        const char* text;
        const char* reason;
    };
    // In the loop the walk goes 10001, 10002, 10003 and back to 10002, and the reason names the
    // building it began from, not the one that closes the loop. In the last table 20002 does exist
    // and is a top, but its group is Paris, so for a Shanghai building it counts as no target.
    const Case cases[] = {
        {"a building that upgrades to itself",
         "id,group,level,upgrade\nint,string,int,int\n-\n10001,Shanghai,1,10002\n"
         "10002,Shanghai,2,10002\n",
         "building 10002 upgrades to itself"},
        {"a loop of two",
         "id,group,level,upgrade\nint,string,int,int\n-\n10001,Shanghai,1,10002\n"
         "10002,Shanghai,2,10003\n10003,Shanghai,3,10002\n",
         "the ladder from building 10001 comes round again and never reaches a top (upgrade 0)"},
        {"step into another city",
         "id,group,level,upgrade\nint,string,int,int\n-\n10001,Shanghai,1,20002\n"
         "20002,Paris,2,0\n",
         "building 10001 upgrades to 20002, which is no building of Shanghai"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Table("building", c.text);
        WumbleStaticDataManager registry;
        engine::log::Capture capture;
        registry.Init();
        const TableLoadError* error = registry.LoadFailure(WumbleStaticDataManager::kBuilding);
        ASSERT_NE(error, nullptr);
        EXPECT_EQ(error->reason, c.reason);
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, c.reason));
        EXPECT_EQ(registry.getDict<BuildingSData>(), nullptr);
    }
    // The counterpart to the cases above: the same columns and first row, but 10002 ends with 0.
    // It loads, so the refusals come from the links and not from the short table or the columns it
    // lacks.
    Table("building",
          "id,group,level,upgrade\nint,string,int,int\n-\n10001,Shanghai,1,10002\n"
          "10002,Shanghai,2,0\n");
    WumbleStaticDataManager whole;
    whole.Init();
    EXPECT_EQ(whole.LoadFailure(WumbleStaticDataManager::kBuilding), nullptr);
    EXPECT_NE(whole.getDictData<BuildingSData>(10002), nullptr);
}

TEST_F(RegistryTest, GameRegistryRefusesEveryShippedTableWithoutRows) {
    const std::string_view tables[] = {
        WumbleStaticDataManager::kAchievement, WumbleStaticDataManager::kBuilding,
        WumbleStaticDataManager::kTask,        WumbleStaticDataManager::kMystery,
        WumbleStaticDataManager::kLanguage,    WumbleStaticDataManager::kCountry,
    };
    for (const std::string_view table : tables) {
        SCOPED_TRACE(std::string(table));
        // Drops the emptied table of the round before. Otherwise that table would fail again
        // beside the current one, giving two failures instead of one, and the text read next has
        // to be the shipped one.
        engine::Resources::Instance().ClearOverrides();
        // The header, type and explanation rows, as the shipped file has them, and nothing else.
        const auto shipped = engine::Resources::Instance().LoadText("CSV/" + std::string(table));
        ASSERT_TRUE(shipped.has_value());
        std::string head;
        std::size_t at = 0;
        for (int line = 0; line < 3; ++line) {
            at = shipped->find('\n', at) + 1;
        }
        head = shipped->substr(0, at);
        Table(std::string(table), head);
        WumbleStaticDataManager registry;
        engine::log::Capture capture;
        registry.Init();
        // Exactly one failure also shows that an empty table does not keep the others from
        // loading.
        ASSERT_EQ(registry.LoadFailures().size(), 1u);
        const TableLoadError& error = registry.LoadFailures().front();
        EXPECT_EQ(error.table, "CSV/" + std::string(table));
        EXPECT_EQ(error.line, 4);
        EXPECT_EQ(error.reason, "no data rows after the header, type and explanation rows");
        EXPECT_TRUE(capture.Contains(engine::log::Level::Error, error.Message()));
    }
}

TEST_F(RegistryTest, LookupsOfMissingTypesAndKeysLogAndAnswerNone) {
    Table("t", "id,title\nint,string\n-\n1,a\n");
    StaticDataManager registry;
    EXPECT_TRUE(registry.Init());
    EXPECT_FALSE(registry.Init());  // later calls do nothing
    registry.LoadCSV<TaskSData>("t");
    // Started after the load, so the messages found below come from the lookups.
    engine::log::Capture capture;
    // The two misses are logged differently. A type with no table is named by its type; a missing
    // key in a loaded table is named by the table path and the key, here "t" and 5.
    EXPECT_EQ(registry.getDictData<AchievementSData>(1), nullptr);
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "找不到表：AchievementSData"));
    EXPECT_EQ(registry.getDictData<TaskSData>(5), nullptr);
    EXPECT_TRUE(capture.Contains(engine::log::Level::Error, "找不到表：t中的key：5"));
    EXPECT_NE(registry.getDictData<TaskSData>(1), nullptr);
    // A table loaded without mapping its type is reachable by name only.
    Table("t2", "id,title\nint,string\n-\n1,a\n2,b\n");
    ASSERT_TRUE(registry.LoadCSVMul<AchievementSData>("t2"));
    EXPECT_EQ(registry.getDict<AchievementSData>(), nullptr);
    EXPECT_EQ(registry.getDictCount("t2"), 2);
    EXPECT_EQ(registry.getDictCount("t"), 1);
    // An unknown path counts as 0 rows, so a count alone cannot tell an empty table from one that
    // was not loaded.
    EXPECT_EQ(registry.getDictCount("nothing"), 0);
}

TEST_F(RegistryTest, MysteryRewardsGroupedByStrategyAndRangeLightestFirst) {
    // The group key joins strategy, level_min and level_max, so row 1 belongs to "1_5_9". Rows 1,
    // 3 and 4 share it with weights 30 + 5 + 20 = 55; rows 2 and 5 form "0_1_5" with 10 + 1 = 11.
    Table("mystery",
          "id,strategy,level_min,level_max,wumble_level,weights\nint,int,int,int,int,int\n-\n"
          "1,1,5,9,1,30\n2,0,1,5,1,10\n3,1,5,9,2,5\n4,1,5,9,3,20\n5,0,1,5,2,1\n");
    WumbleStaticDataManager registry;
    registry.Init();
    const auto& groups = registry.MysteryRewardDatasDic();
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].key, "1_5_9");  // order of first rows
    EXPECT_EQ(groups[1].key, "0_1_5");
    EXPECT_EQ(groups[0].allWeights, 55);
    EXPECT_EQ(groups[1].allWeights, 11);
    std::vector<std::int32_t> ids;
    for (const auto* row : groups[0].mysteryRewardSDatas) {
        ids.push_back(row->id);
    }
    // Ascending by weight: row 3 has 5, row 4 has 20, row 1 has 30. Table order would have been 1,
    // 3, 4.
    EXPECT_EQ(ids, (std::vector<std::int32_t>{3, 4, 1}));
    // The result points into the registry's own list of groups instead of at a copy, and is null
    // for a key without rows.
    EXPECT_EQ(registry.FindMysteryRewards("0_1_5"), &groups[1]);
    EXPECT_EQ(registry.FindMysteryRewards("2_1_5"), nullptr);
}

TEST_F(RegistryTest, TranslationLookup) {
    // The English text is what lookups search by. "Cat" has no German text, and the last row
    // repeats "Fish" in lower case with translations that must not turn up in a result.
    Table("lang", "en,de,jp\nstring,string,string\n-\nFish,Fisch,魚\nCat,,猫\nfish,Zweiter,二\n");
    StaticDataManager registry;
    registry.Init();
    // An empty optional means that no language table is loaded. A title without a translation is a
    // different case and comes back as the title itself.
    EXPECT_EQ(registry.getDictDataByStr<LanguageSData>("Fish"), std::nullopt);  // no table yet
    ASSERT_TRUE(registry.LoadCSV<LanguageSData>("lang"));
    struct Case {
        Lang lang;
        const char* title;
        const char* expected;
    };
    // Asking for "fish" in English gives "Fish", the table's spelling and not the caller's.
    const Case cases[] = {
        {Lang::de, "fish", "Fisch"},  // letter case ignored, first row wins
        {Lang::jp, "FISH", "魚"},    {Lang::en, "fish", "Fish"},
        {Lang::de, "Cat", "Cat"},                               // empty translation shows English
        {Lang::jp, "Cat", "猫"},     {Lang::de, "Dog", "Dog"},  // untranslated title unchanged
        {Lang::ru, "Fish", "Fish"},                             // no column for the language
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        // The language is a setting of the registry, so it applies to every lookup until the next
        // call.
        registry.CurrentLanguage(c.lang);
        EXPECT_EQ(registry.getDictDataByStr<LanguageSData>(c.title), c.expected);
    }
    // A record built by hand is enough, as the translation needs only its title. That title has no
    // placeholder, so the target of 12 does not show in the result.
    TaskSData task;
    task.title = "fish";
    task.target = 12;
    registry.CurrentLanguage(Lang::de);
    EXPECT_EQ(translatedTitle(task, registry), "Fisch");
}

TEST(LanguageChoice, SystemLanguagesAndCodes) {
    struct Case {
        const char* name;
        const char* code;
        Lang lang;
    };
    // The names and codes run in parallel and must give the same language. The codes are the
    // game's own: it uses "jp" and "kr" where ISO 639 has "ja" and "ko". Chinese is not among the
    // game's languages here and falls back to English.
    const Case cases[] = {
        {"French", "fr", Lang::fr},     {"German", "de", Lang::de},
        {"Indonesian", "id", Lang::id}, {"Japanese", "jp", Lang::jp},
        {"Korean", "kr", Lang::kr},     {"Portuguese", "pt", Lang::pt},
        {"Russian", "ru", Lang::ru},    {"Spanish", "es", Lang::es},
        {"Thai", "th", Lang::th},       {"Vietnamese", "vi", Lang::vi},
        {"English", "en", Lang::en},    {"ChineseSimplified", "zh", Lang::en},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LanguageForSystemLanguage(c.name), c.lang) << c.name;
        EXPECT_EQ(MapLang(c.code), c.lang) << c.code;
    }
    // The region is ignored, "_" and "-" both separate it, and letter case does not matter. "ja"
    // and "ko" are turned into the game's languages, and its own "jp" is accepted too. A locale
    // that names no known language, such as "C.UTF-8", gives English.
    const std::pair<const char*, Lang> locales[] = {
        {"ja_JP", Lang::jp}, {"ko-KR", Lang::kr},   {"pt_BR", Lang::pt}, {"DE", Lang::de},
        {"vi", Lang::vi},    {"en_US", Lang::en},   {"zh_CN", Lang::en}, {"", Lang::en},
        {"jp", Lang::jp},    {"C.UTF-8", Lang::en},
    };
    for (const auto& [locale, lang] : locales) {
        EXPECT_EQ(LanguageForLocale(locale), lang) << locale;
    }
}

}  // namespace
}  // namespace wumble
