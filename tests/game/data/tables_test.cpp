/*
 * Checks the contents of the shipped tables against rules that the loader alone does not enforce,
 * such as unbroken chains, known type names and complete translations. All tests read one
 * registry, the game's singleton, and mostly walk the rows of a table, often looking up other rows
 * or the language table from there. A failure here usually means that a CSV row has to change, so
 * the messages name the row, title or city. Two tests change shared state, the current language
 * and the country environment, and set it again at their end.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <set>
#include <string>

#include "game/data/static_data_extensions.hpp"
#include "game/data/static_data_getter.hpp"
#include "game/data/static_data_manager.hpp"

namespace wumble {
namespace {

// Integrity of the shipped tables (assets/CSV). The registry is the game's own, loaded once.
class ShippedTables : public ::testing::Test {
  protected:
    // Hands out the shared object itself, so a language set through it stays in force for later
    // tests until it is set back.
    static WumbleStaticDataManager& Registry() { return WumbleStaticDataManager::Instance(); }
    // For comparing texts without regard to case. The lambda takes unsigned char because
    // std::toupper is undefined for negative values, which the bytes of non-English letters can
    // have as plain char.
    static std::string Upper(std::string s) {
        std::transform(s.begin(), s.end(), s.begin(),
                       [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
        return s;
    }
    // True if some row has this English text in any letter case, the way the registry looks titles
    // up. It does not tell whether the languages are filled in; the test of the language table
    // does that. The language table must have loaded, as it is used without a check.
    static bool Translated(const std::string& title) {
        const auto* table = Registry().getDict<LanguageSData>();
        return std::any_of(
            table->Rows().begin(), table->Rows().end(),
            [&](const LanguageSData* row) { return Upper(row->en) == Upper(title); });
    }
};

TEST_F(ShippedTables, AllNineLoad) {
    // Reported first and without stopping, so every table that failed shows its line and reason,
    // where the counts below would only show 0.
    for (const auto& failure : Registry().LoadFailures()) {
        ADD_FAILURE() << failure.Message();
    }
    for (auto path : {WumbleStaticDataManager::kAchievement, WumbleStaticDataManager::kBuilding,
                      WumbleStaticDataManager::kTask, WumbleStaticDataManager::kMystery,
                      WumbleStaticDataManager::kLanguage, WumbleStaticDataManager::kCountry,
                      WumbleStaticDataManager::kBuff, WumbleStaticDataManager::kABTest,
                      WumbleStaticDataManager::kQuest}) {
        EXPECT_GT(Registry().getDictCount(path), 0) << path;
    }
}

TEST_F(ShippedTables, EveryPermanentBoostIsAFractionWithATranslatedTitle) {
    const auto* table = Registry().getDict<BuffSData>();
    ASSERT_NE(table, nullptr);
    for (const auto* row : table->Rows()) {
        EXPECT_GT(row->effect, 0.0f) << row->id;
        EXPECT_LT(row->effect, 1.0f) << row->id;
        EXPECT_TRUE(Translated(row->title)) << row->title;
        EXPECT_NE(row->title.find("{0}"), std::string::npos) << row->title;
    }
}

TEST_F(ShippedTables, CreatureLadderIsOneUnbrokenChainPerCity) {
    const auto* table = Registry().getDict<BuildingSData>();
    ASSERT_NE(table, nullptr);
    // City, then level. The inner map sorts by level, so the walk below goes up the ladder
    // whatever the order of the rows in the file.
    std::map<std::string, std::map<std::int32_t, const BuildingSData*>> byCity;
    for (const auto* row : table->Rows()) {
        // emplace refuses a level that is taken, and its `second` is then false; the first row
        // stays in the map.
        EXPECT_TRUE(byCity[row->group].emplace(row->level, row).second)
            << "two rows of level " << row->level << " in " << row->group;
        EXPECT_TRUE(Translated(row->title)) << row->title;
        EXPECT_FALSE(row->icon.empty()) << row->id;
    }
    // Uses count because operator[] would add an empty Shanghai. The lookup by operator[] at the
    // end relies on this check.
    ASSERT_EQ(byCity.count("Shanghai"), 1u);
    for (const auto& [city, levels] : byCity) {
        SCOPED_TRACE(city);
        // An id is the city's base plus the level: level 3 is 10003 in Shanghai and 20003
        // elsewhere. All other cities share the second base, so a third city would need a base of
        // its own here.
        const std::int32_t base = city == "Shanghai" ? 10000 : 20000;
        int tops = 0;
        std::int32_t expectedLevel = 1;
        for (const auto& [level, row] : levels) {
            // With levels 1, 2, 4 the third step expects 3, finds 4 and reports the gap.
            EXPECT_EQ(level, expectedLevel++) << "gap in the ladder";
            EXPECT_EQ(row->id, base + level);
            // An upgrade of 0 marks the top, which has nothing to look up, hence the continue. It
            // must also be the highest level of its city, or the rows above it would be cut off.
            if (row->upgrade == 0) {
                ++tops;
                EXPECT_EQ(level, levels.rbegin()->first) << "top below the highest level";
                continue;
            }
            // The upgrade is an id, and ids are the keys of this table. The target has to be in
            // the same city and exactly one level up, so no step can skip a level.
            const BuildingSData* next = table->Find(row->upgrade);
            ASSERT_NE(next, nullptr) << row->id << " upgrades to a missing id";
            EXPECT_EQ(next->group, city);
            EXPECT_EQ(next->level, level + 1);
        }
        EXPECT_EQ(tops, 1);
    }
    EXPECT_EQ(byCity["Shanghai"].size(), 50u);
}

TEST_F(ShippedTables, LanguageTableIsCompleteAndUnambiguous) {
    const auto* table = Registry().getDict<LanguageSData>();
    ASSERT_NE(table, nullptr);
    std::set<std::string> keys;
    for (const auto* row : table->Rows()) {
        // Compared in capitals because lookups ignore letter case and take the first row: of
        // "Fish" and "fish" the second would never be shown.
        EXPECT_TRUE(keys.insert(Upper(row->en)).second) << "duplicate English text " << row->en;
        // Runs through the languages by number, which relies on Lang counting from 0 without gaps
        // and on kLangCodes having the same order.
        for (std::size_t i = 0; i < kLangCount; ++i) {
            // The game shows the English text for an empty translation, so a gap would not be
            // noticed in play and has to be found here.
            EXPECT_FALSE(row->Text(static_cast<Lang>(i)).empty())
                << row->en << " has no " << kLangCodes[i];
        }
        // Placeholders survive translation.
        for (const char* placeholder : {"{0}", "{1}"}) {
            // Goes from English outwards: a placeholder in the English text must be in every
            // translation, or the number meant for it would have no place there.
            if (row->en.find(placeholder) != std::string::npos) {
                for (std::size_t i = 0; i < kLangCount; ++i) {
                    EXPECT_NE(row->Text(static_cast<Lang>(i)).find(placeholder), std::string::npos)
                        << row->en << " in " << kLangCodes[i];
                }
            }
        }
    }
}

TEST_F(ShippedTables, TasksUseEachTaskTypeOnce) {
    // Matched letter for letter with the type column, "MysterLvUp" included. A new type in the
    // table needs an entry here too.
    const std::set<std::string> taskTypes = {"AD",         "BuyBuilding", "MergeHouse",
                                             "OpenNormal", "OpenMystery", "ActiveDaily",
                                             "Turntable",  "MysterLvUp",  "BuyAtShop"};
    std::set<std::string> seen;
    for (const auto* row : Registry().getDict<TaskSData>()->Rows()) {
        EXPECT_EQ(taskTypes.count(row->type), 1u) << row->type;
        EXPECT_TRUE(seen.insert(row->type).second) << "second row of " << row->type;
        EXPECT_TRUE(Translated(row->title)) << row->title;
        EXPECT_NE(row->title.find("{0}"), std::string::npos) << row->title;
        EXPECT_GT(row->target, 0);
        EXPECT_GT(row->reward, 0);
    }
}

TEST_F(ShippedTables, AchievementTiersChainWithinTheirType) {
    std::set<std::string> types = {
        "None",          "Discover",      "Level",        "BuyCount", "MergeCount",
        "TapTap",        "OpenNormal",    "OpenMystery",  "WatchADs", "GotBuilding30",
        "GotBuilding35", "GotBuilding42", "GotBuilding50"};
    // Adds GotBuilding1 to GotBuilding20; above 20 only the four listed by name exist.
    for (int i = 1; i <= 20; ++i) {
        types.insert("GotBuilding" + std::to_string(i));
    }
    const auto* table = Registry().getDict<AchievementSData>();
    std::set<std::string> finished;  // types whose rows ended (no type twice apart)
    std::string current;
    for (const auto* row : table->Rows()) {
        EXPECT_EQ(types.count(row->type), 1u) << row->type;
        EXPECT_TRUE(Translated(row->title)) << row->title;
        EXPECT_TRUE(row->rewardType == 1 || row->rewardType == 2) << row->id;
        // A new type begins here. The one before it goes into `finished`, so with rows of types A,
        // A, B, A the last A is found there and reported. A group must open with level 1.
        if (row->type != current) {
            EXPECT_EQ(finished.count(row->type), 0u) << row->type << " rows are not together";
            EXPECT_EQ(row->level, 1) << row->id;
            finished.insert(current);
            current = row->type;
        }
        // A next of 0 ends the tiers. Otherwise the link must stay within the type and go up one
        // level, and the target must grow strictly, since an equal one would be met together with
        // the tier before it.
        if (row->next != 0) {
            const AchievementSData* next = table->Find(row->next);
            ASSERT_NE(next, nullptr) << row->id;
            EXPECT_EQ(next->type, row->type);
            EXPECT_EQ(next->level, row->level + 1);
            EXPECT_GT(next->target, row->target);
        }
    }
}

// The quest chain starts at its first row (which a lost current id falls back to as id 1),
// visits every row once and ends; each step counts one of the five quest kinds.
TEST_F(ShippedTables, QuestsFormOneChainThroughEveryRow) {
    const std::set<std::string> questTypes = {"AD", "BuyBuilding", "MergeHouse", "OpenNormal",
                                              "OpenMystery"};
    const auto* table = Registry().getDict<QuestSData>();
    ASSERT_NE(table, nullptr);
    // Stops the test here, because front() on an empty list is undefined.
    ASSERT_GT(table->Count(), 0u);
    const QuestSData* first = table->Rows().front();
    EXPECT_EQ(first->id, 1);
    std::set<std::int32_t> visited;
    // Ends at a next of 0, but also when Find returns null for an id that is not there. The second
    // case would look like a regular end, so the body checks the link separately.
    for (const QuestSData* step = first; step != nullptr;
         step = step->next == 0 ? nullptr : table->Find(step->next)) {
        // A fatal check, because a chain that leads back to an earlier quest would otherwise keep
        // this loop running forever.
        ASSERT_TRUE(visited.insert(step->id).second) << "the chain comes back to " << step->id;
        EXPECT_EQ(questTypes.count(step->type), 1u) << step->type;
        EXPECT_NE(step->title.find("{0}"), std::string::npos) << step->title;
        EXPECT_GT(step->target, 0) << step->id;
        EXPECT_GT(step->reward, 0) << step->id;
        if (step->next != 0) {
            EXPECT_NE(table->Find(step->next), nullptr) << step->id << " leads to no quest";
        }
    }
    // Finds rows outside the chain: with five rows and a chain 1, 2, 3, 0 only three are visited.
    EXPECT_EQ(visited.size(), table->Count()) << "rows the chain never reaches";
}

// The chain is the first hour's line of play. A timed box comes every 10 seconds; a quest counts
// only while it is the current one, so its boxes, and the pieces its merges use up, arrive after
// it was taken. With pieces also bought, boxes and merges alone must fill between half an hour
// and the hour; and the chain keeps to a couple of videos and mystery boxes.
TEST_F(ShippedTables, TheQuestChainLastsAboutTheFirstHour) {
    constexpr double kBoxSeconds = 10.0;
    std::map<std::string, std::int64_t> totals;
    for (const QuestSData* row : Registry().getDict<QuestSData>()->Rows()) {
        totals[row->type] += row->target;
    }
    // Each opened box and each merge is counted as one box arrival. At 10 seconds that is 6 a
    // minute, so the limits of 30 and 60 minutes mean a total between 180 and 360.
    const double boxMinutes =
        static_cast<double>(totals["OpenNormal"] + totals["MergeHouse"]) * kBoxSeconds / 60.0;
    EXPECT_GE(boxMinutes, 30.0);
    EXPECT_LE(boxMinutes, 60.0);
    // operator[] gives 0 for a type without quests, so a chain without purchases fails here, while
    // one without videos or mystery boxes passes the two limits below.
    EXPECT_GE(totals["BuyBuilding"], 1);
    EXPECT_LE(totals["AD"], 5);
    EXPECT_LE(totals["OpenMystery"], 5);
}

TEST_F(ShippedTables, MysteryGroupsOfTheStrategyInForceCoverEveryReachableLevel) {
    constexpr std::int32_t kStrategyInForce = 1;
    // The underscore belongs to the prefix, so that strategy 1 does not also match keys of a
    // strategy 10.
    const std::string prefix = std::to_string(kStrategyInForce) + "_";
    // An empty board gives 0; the top of the ladder 50.
    for (std::int32_t m = 0; m <= 50; ++m) {
        const WrapMysteryRewards* match = nullptr;
        for (const auto& group : Registry().MysteryRewardDatasDic()) {
            const auto* first = group.mysteryRewardSDatas.front();
            // The range includes level_min and excludes level_max: 5 to 9 covers 5, 6, 7 and 8.
            // Level 50 therefore needs a group whose level_max is at least 51. One row is enough
            // to test, since the rows of a group share both limits through the key.
            if (group.key.rfind(prefix, 0) == 0 && first->level_min <= m && m < first->level_max) {
                match = &group;
            }
        }
        ASSERT_NE(match, nullptr) << "no group for level " << m;
        // A choice by weight needs a total above 0.
        EXPECT_GT(match->allWeights, 0) << match->key;
        for (const auto* row : match->mysteryRewardSDatas) {
            EXPECT_GE(row->wumble_level, 0) << row->id;
        }
    }
}

TEST_F(ShippedTables, CountriesOfEveryLanguageWithTheirCurrency) {
    const auto* table = Registry().getDict<LocalLanguageConfigSData>();
    std::set<std::string> countries;
    std::set<Lang> languages;
    for (const auto* row : table->Rows()) {
        EXPECT_TRUE(countries.insert(row->Country).second) << row->Country;
        EXPECT_FALSE(row->CurrencySymbol.empty()) << row->Country;
        EXPECT_GT(row->ExchangeRate, 0.0f) << row->Country;
        // MapLang answers English for codes it does not know, so a mistyped code would pass as
        // English. Only a literal "en" may therefore map to it.
        EXPECT_TRUE(row->LocalLanguage == "en" || MapLang(row->LocalLanguage) != Lang::en)
            << row->Country << " " << row->LocalLanguage;
        languages.insert(MapLang(row->LocalLanguage));
    }
    EXPECT_EQ(countries.count("US"), 1u);
    // Distinct languages are counted, so each one must be used by at least one country.
    EXPECT_EQ(languages.size(), kLangCount);
}

TEST_F(ShippedTables, TitlesInTwoLanguages) {
    const BuildingSData* first = Registry().getDictData<BuildingSData>(10001);
    ASSERT_NE(first, nullptr);
    const TaskSData* merge = nullptr;
    // Searched by type and not by id, so the rows may be renumbered or moved.
    for (const auto* row : Registry().getDict<TaskSData>()->Rows()) {
        if (row->type == "MergeHouse") {
            merge = row;
        }
    }
    ASSERT_NE(merge, nullptr);
    auto& registry = Registry();
    // Remembered because the registry is shared, and put back at the end. The fatal checks stand
    // before this line, so they cannot leave the test with the language changed.
    const Lang before = registry.CurrentLanguage();
    registry.CurrentLanguage(Lang::de);
    EXPECT_EQ(translatedTitle(*first), "Taukäfer");
    // The expected text takes the number from the row, so the target can be changed in the table
    // alone. In Japanese the number comes first, which shows that it is filled in after the
    // translation.
    EXPECT_EQ(GetTitle(*merge), "Verschmelze " + std::to_string(merge->target) + "-mal");
    registry.CurrentLanguage(Lang::jp);
    EXPECT_EQ(translatedTitle(*first), "しずくムシ");
    EXPECT_EQ(GetTitle(*merge), std::to_string(merge->target) + "回合体する");
    registry.CurrentLanguage(Lang::en);
    EXPECT_EQ(GetTitle(*merge), "Merge " + std::to_string(merge->target) + " times");
    registry.CurrentLanguage(before);
}

TEST_F(ShippedTables, ShippedCountryTableDrivesTheCashDisplay) {
    // Keeps the country settings in memory with Vietnam as the device's country, so the result
    // does not depend on the machine running the test.
    auto env = std::make_unique<MemoryCountryEnvironment>();
    env->deviceCountryCode = "VN";
    StaticDataGetter::SetEnvironment(std::move(env));
    StaticDataGetter::UseTable(Registry().getDict<LocalLanguageConfigSData>());
    EXPECT_EQ(StaticDataGetter::GetCountry(), "VN");
    // Covers symbol, exchange rate and shortening at once: 299 becomes about 7.33 million, which
    // puts the table's rate near 24,500. For the US the same amount stays 299 and gets no suffix.
    EXPECT_EQ(StaticDataGetter::CurrencyConversion(299.0f), "₫7.33M");
    StaticDataGetter::ChangeCountry("US");
    EXPECT_EQ(StaticDataGetter::CurrencyConversion(299.0f), "$299");
    // The getter's environment is static, so a new one replaces the country chosen here before
    // other tests use it.
    StaticDataGetter::SetEnvironment(std::make_unique<MemoryCountryEnvironment>());
}

}  // namespace
}  // namespace wumble
