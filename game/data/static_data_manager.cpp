/*
 * Loads the game's CSV tables into a registry, checks them and answers lookups by table name and
 * by title. Instance() creates the game's registry and runs Init once; that calls the base Init to
 * reset the state, loads and checks each table, and groups the mystery rewards last because they
 * are read from a loaded table. Problems go through Fail, which logs them and keeps them for
 * LoadFailure, and a bad table does not stop the remaining ones from loading.
 */
#include "game/data/static_data_manager.hpp"

#include <algorithm>
#include <limits>

#include "engine/resources/resources.hpp"

namespace wumble {

namespace {

// Changes ASCII letters only, so the bytes of accented or non-Latin UTF-8 text pass through
// unaltered and must match exactly.
char AsciiUpper(char c) {
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

// The sizes are compared first because std::equal reads as many characters from b as a has, and
// would run past the end of a shorter b.
bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return AsciiUpper(x) == AsciiUpper(y);
           });
}

}  // namespace

std::string TableLoadError::Message() const {
    std::string text = "Table " + table + " failed to load";
    if (line > 0) {
        text += " at line " + std::to_string(line);
    }
    return text + ": " + reason;
}

// Names must match exactly, including case; anything not listed gives English.
Lang LanguageForSystemLanguage(std::string_view systemLanguage) {
    struct Entry {
        std::string_view name;
        Lang lang;
    };
    static constexpr Entry entries[] = {
        {"French", Lang::fr},     {"German", Lang::de},  {"Indonesian", Lang::id},
        {"Japanese", Lang::jp},   {"Korean", Lang::kr},  {"Portuguese", Lang::pt},
        {"Russian", Lang::ru},    {"Spanish", Lang::es}, {"Thai", Lang::th},
        {"Vietnamese", Lang::vi},
    };
    for (const auto& e : entries) {
        if (e.name == systemLanguage) {
            return e.lang;
        }
    }
    return Lang::en;
}

// The index is cast straight to Lang, so kLangCodes must keep the order of the enum. The entry at
// index 0 is not compared, and an unmatched code gives English.
Lang MapLang(std::string_view code) {
    for (std::size_t i = 1; i < kLangCount; ++i) {
        if (kLangCodes[i] == code) {
            return static_cast<Lang>(i);
        }
    }
    return Lang::en;
}

// Keeps the part before the first separator and lowers its case: "PT-br" and "pt_BR.UTF-8" both
// become "pt". A locale without a separator is used whole.
Lang LanguageForLocale(std::string_view locale) {
    const auto end = locale.find_first_of("_-.");
    std::string code(locale.substr(0, end));
    for (char& c : code) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    // Locales name Japanese "ja" and Korean "ko", while the enum calls them jp and kr, so these
    // two are mapped by hand.
    if (code == "ja") {
        return Lang::jp;
    }
    if (code == "ko") {
        return Lang::kr;
    }
    return MapLang(code);
}

// Returns false without touching anything once the registry is initialised, so a repeated call
// neither reloads tables nor invalidates pointers to their rows.
bool StaticDataManager::Init() {
    if (inited) {
        return false;
    }
    dictStaticData.clear();
    tablePath.clear();
    failures_.clear();
    inited = true;
    return true;
}

// Failures are recorded under the full path given here, which is why LoadFailure puts "CSV/" in
// front of the id it looks for.
std::optional<CSV::Content> StaticDataManager::LoadCSV(std::string_view path) {
    auto text = engine::Resources::Instance().LoadText(path);
    if (!text) {
        Fail({std::string(path), 0, "resource not found"});
        return std::nullopt;
    }
    auto parsed = CSV::Parse(*text);
    if (parsed.error) {
        Fail({std::string(path), parsed.error->line, parsed.error->reason});
        return std::nullopt;
    }
    // The content is a member of a local, which a plain return would copy; std::move avoids
    // copying the whole table.
    return std::move(parsed.content);
}

// The registry keeps ownership; the pointer is valid until the table is erased or the registry is
// cleared.
const TableBase* StaticDataManager::getDict(std::string_view tableName) const {
    auto it = dictStaticData.find(std::string(tableName));
    return it == dictStaticData.end() ? nullptr : it->second.get();
}

// A missing table and an empty one both count 0; use getDict to tell them apart.
std::int32_t StaticDataManager::getDictCount(std::string_view tableName) const {
    const TableBase* table = getDict(tableName);
    return table == nullptr ? 0 : static_cast<std::int32_t>(table->Count());
}

// Returns the first failure recorded for the table. The pointer leads into failures_, so do not
// keep it while further tables load.
const TableLoadError* StaticDataManager::LoadFailure(std::string_view pathID) const {
    const std::string path = "CSV/" + std::string(pathID);
    auto it = std::find_if(failures_.begin(), failures_.end(),
                           [&](const TableLoadError& e) { return e.table == path; });
    return it == failures_.end() ? nullptr : &*it;
}

void StaticDataManager::Fail(TableLoadError error) {
    // Logged before the move, since the error's texts may be gone afterwards.
    engine::log::Error(error.Message());
    failures_.push_back(std::move(error));
}

// Matches the title against the English column, ignoring ASCII case, and the first match wins. A
// title without a match comes back unchanged; nullopt means the language table itself is absent.
std::optional<std::string> StaticDataManager::Translate(std::string_view title) const {
    const StaticTable<LanguageSData>* table = getDict<LanguageSData>();
    if (table == nullptr) {
        engine::log::Error("找不到表：" + TypeName<LanguageSData>());
        return std::nullopt;
    }
    const auto count = static_cast<std::int32_t>(table->Count());
    // Rows are looked up by the keys 0 to count − 1, so the language table needs consecutive keys
    // from 0. A gap is skipped, but a key at or above the count is not reached.
    for (std::int32_t key = 0; key < count; ++key) {
        const LanguageSData* row = table->Find(key);
        if (row != nullptr && EqualsIgnoreCase(row->en, title)) {
            const std::string& text = row->Text(currentLanguage_);
            // A missing translation shows the English text rather than nothing.
            return text.empty() ? row->en : text;
        }
    }
    return std::string(title);
}

WumbleStaticDataManager& WumbleStaticDataManager::Instance() {
    static WumbleStaticDataManager instance;
    // The static initialiser makes Init run once, even with several threads calling. Init must
    // therefore not call Instance(), because re-entering the initialiser is undefined behaviour.
    static const bool initialised = instance.Init();
    (void)initialised;
    return instance;
}

bool WumbleStaticDataManager::Init() {
    if (!StaticDataManager::Init()) {
        return false;
    }
    // The groups hold pointers to rows of tables that the base Init has just cleared, so they must
    // go as well.
    mysteryGroups_.clear();
    if (LoadCSV<AchievementSData>(kAchievement)) {
        CheckHasRows(kAchievement);
    }
    // The ladder check needs a loaded table with rows, hence the chained conditions.
    if (LoadCSV<BuildingSData>(kBuilding) && CheckHasRows(kBuilding)) {
        CheckLadder();
    }
    if (LoadCSV<TaskSData>(kTask)) {
        CheckHasRows(kTask);
    }
    if (LoadCSV<MysteryRewardSData>(kMystery)) {
        CheckHasRows(kMystery);
    }
    if (LoadCSV<LanguageSData>(kLanguage)) {
        CheckHasRows(kLanguage);
    }
    if (LoadCSV<LocalLanguageConfigSData>(kCountry)) {
        CheckHasRows(kCountry);
    }
    if (LoadCSV<BuffSData>(kBuff)) {
        CheckHasRows(kBuff);
    }
    if (LoadCSV<ABTestSData>(kABTest)) {
        CheckHasRows(kABTest);
    }
    if (LoadCSV<QuestSData>(kQuest)) {
        CheckHasRows(kQuest);
    }
    GroupMysteryRewards();
    return true;
}

// A table without rows is reported but stays registered. A table that is absent is reported in the
// same way.
bool WumbleStaticDataManager::CheckHasRows(std::string_view pathID) {
    const TableBase* table = getDict(pathID);
    if (table != nullptr && table->Count() > 0) {
        return true;
    }
    // Every table the game ships has rows; one without is a file cut short, not a choice.
    Fail({"CSV/" + std::string(pathID), kFirstDataLine,
          "no data rows after the header, type and explanation rows"});
    return false;
}

// Works in two passes: the first checks each single step, the second follows each ladder to its
// top and relies on the first having proved that every step exists.
void WumbleStaticDataManager::CheckLadder() {
    // A table can parse and still be cut short (an unclosed quote swallows the lines after it):
    // a ladder whose next step is no row would strand every merge at that level.
    const auto* table = getDict<BuildingSData>();
    // Erasing the table leaves table and row pointers dangling, so each caller builds its reason
    // text first and returns straight after the call.
    const auto fail = [this](std::string reason) {
        Fail({"CSV/" + std::string(kBuilding), 0, std::move(reason)});
        // Nothing of the broken ladder stays reachable.
        tablePath.erase(std::type_index(typeid(BuildingSData)));
        dictStaticData.erase(std::string(kBuilding));
    };
    for (const BuildingSData* row : table->Rows()) {
        const BuildingSData* next = row->upgrade == 0 ? nullptr : table->Find(row->upgrade);
        // Needs its own test: a building that upgrades to itself is found and has the right group,
        // so the next check would let it pass.
        if (row->upgrade == row->id) {
            fail("building " + std::to_string(row->id) + " upgrades to itself");
            return;
        }
        if (row->upgrade != 0 && (next == nullptr || next->group != row->group)) {
            fail("building " + std::to_string(row->id) + " upgrades to " +
                 std::to_string(row->upgrade) + ", which is no building of " + row->group);
            return;
        }
    }
    // Every step is a building of its own city; a ladder must also reach its top, so that
    // merging always ends. More steps than rows means the walk came round again.
    const std::size_t rowCount = table->Count();
    for (const BuildingSData* row : table->Rows()) {
        const BuildingSData* step = row;
        for (std::size_t steps = 0; step->upgrade != 0; ++steps) {
            // With N rows a ladder that ends takes at most N − 1 steps, so it cannot trip this
            // limit. With two rows pointing at each other the count reaches 3 and the walk stops.
            if (steps > rowCount) {
                fail("the ladder from building " + std::to_string(row->id) +
                     " comes round again and never reaches a top (upgrade 0)");
                return;
            }
            step = table->Find(step->upgrade);
        }
    }
}

// The key has the form built in GroupMysteryRewards, strategy_min_max. The result points into the
// registry's own list and is nullptr for an unknown key.
const WrapMysteryRewards* WumbleStaticDataManager::FindMysteryRewards(std::string_view key) const {
    auto it = std::find_if(mysteryGroups_.begin(), mysteryGroups_.end(),
                           [&](const WrapMysteryRewards& g) { return g.key == key; });
    return it == mysteryGroups_.end() ? nullptr : &*it;
}

// Strategy 1 with levels 5 to 10 gets the key "1_5_10"; the underscores keep 1 and 11 apart from
// 11 and 1. Groups store pointers to the table's rows, so that table must stay loaded.
void WumbleStaticDataManager::GroupMysteryRewards() {
    const auto* table = getDict<MysteryRewardSData>();
    if (table == nullptr) {
        return;
    }
    for (const MysteryRewardSData* row : table->Rows()) {
        const std::string key = std::to_string(row->strategy) + "_" +
                                std::to_string(row->level_min) + "_" +
                                std::to_string(row->level_max);
        auto it = std::find_if(mysteryGroups_.begin(), mysteryGroups_.end(),
                               [&](const WrapMysteryRewards& g) { return g.key == key; });
        if (it == mysteryGroups_.end()) {
            mysteryGroups_.push_back({key, {}, 0});
            // Adding a group can invalidate iterators, so the new one is located again from the
            // end.
            it = std::prev(mysteryGroups_.end());
        }
        it->mysteryRewardSDatas.push_back(row);
        // Weights of our own table are small; saturate rather than wrap on a broken one.
        const std::int64_t sum = std::int64_t{it->allWeights} + row->weights;
        it->allWeights = static_cast<std::int32_t>(
            std::clamp<std::int64_t>(sum, std::numeric_limits<std::int32_t>::min(),
                                     std::numeric_limits<std::int32_t>::max()));
    }
    for (auto& group : mysteryGroups_) {
        // Sorts from the lightest to the heaviest: weights 50, 10, 50 become 10, 50, 50. The
        // stable sort keeps rows of equal weight in table order, so the result is the same on each
        // run.
        std::stable_sort(group.mysteryRewardSDatas.begin(), group.mysteryRewardSDatas.end(),
                         [](const MysteryRewardSData* a, const MysteryRewardSData* b) {
                             return a->weights < b->weights;
                         });
    }
}

}  // namespace wumble
