#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/log/log.hpp"
#include "game/core/type_name.hpp"
#include "game/data/csv.hpp"
#include "game/data/data_parser.hpp"
#include "game/data/static_data.hpp"

namespace wumble {

// A table that could not be loaded: the resource path ("CSV/building"), the 1-based line of the
// text (0: the table as a whole) and the reason.
struct TableLoadError {
    std::string table;
    int line = 0;
    std::string reason;

    // The log line: names the table, the line and the reason.
    [[nodiscard]] std::string Message() const;
};

// Language column chosen by the device's language name ("French") or two-letter code ("fr").
[[nodiscard]] Lang LanguageForSystemLanguage(std::string_view systemLanguage);
[[nodiscard]] Lang MapLang(std::string_view code);
// Language column of a device locale ("ja_JP", "pt-BR", "de"): its ISO 639-1 language code, with
// "ja" and "ko" taken as the table's "jp" and "kr".
[[nodiscard]] Lang LanguageForLocale(std::string_view locale);

// Static records keyed by table path id and row key. Tables are read once and never change, so
// records may be referenced for the life of the registry.
class StaticDataManager {
  public:
    StaticDataManager() = default;
    StaticDataManager(const StaticDataManager&) = delete;
    StaticDataManager& operator=(const StaticDataManager&) = delete;
    virtual ~StaticDataManager() = default;

    // The first call clears the tables and answers true; later calls do nothing and answer false.
    virtual bool Init();

    // The parsed text resource at `path` ("CSV/building"); none (logged and kept in
    // LoadFailures) when it is missing or malformed.
    std::optional<CSV::Content> LoadCSV(std::string_view path);

    // Parses "CSV/" + pathID into T records stored under pathID, and maps T to pathID. False
    // when the table failed (logged, kept in LoadFailures; nothing stored).
    template <StaticRecord T>
    bool LoadCSV(std::string_view pathID) {
        if (!LoadCSVMul<T>(pathID)) {
            return false;
        }
        tablePath[std::type_index(typeid(T))] = std::string(pathID);
        return true;
    }

    // As LoadCSV<T> without mapping T (for several tables of one type).
    // A path id loads once: records handed out stay valid, so a second load is refused (logged).
    template <StaticRecord T>
    bool LoadCSVMul(std::string_view pathID) {
        const std::string path = "CSV/" + std::string(pathID);
        if (dictStaticData.count(std::string(pathID)) != 0) {
            engine::log::Error("Table " + path + " is loaded already");
            return false;
        }
        auto content = LoadCSV(path);
        if (!content) {
            return false;
        }
        auto table = std::make_unique<StaticTable<T>>();
        auto error = DataParser::Map<T>(*content, *table, [](std::int32_t key) {
            engine::log::Error("重复的key = " + std::to_string(key));
        });
        if (error) {
            Fail({path, error->line, error->reason});
            return false;
        }
        dictStaticData[std::string(pathID)] = std::move(table);
        return true;
    }

    // The table mapped to T, or nullptr when T was never mapped.
    template <class T>
    [[nodiscard]] const StaticTable<T>* getDict() const {
        auto path = tablePath.find(std::type_index(typeid(T)));
        if (path == tablePath.end()) {
            return nullptr;
        }
        return dynamic_cast<const StaticTable<T>*>(getDict(path->second));
    }
    [[nodiscard]] const TableBase* getDict(std::string_view tableName) const;
    [[nodiscard]] std::int32_t getDictCount(std::string_view tableName) const;

    // The record of T under `key`, or nullptr (logged) when T is not mapped or the key is absent.
    template <class T>
    [[nodiscard]] const T* getDictData(std::int32_t key) const {
        auto path = tablePath.find(std::type_index(typeid(T)));
        const StaticTable<T>* table = getDict<T>();
        if (table == nullptr) {
            engine::log::Error("找不到表：" + TypeName<T>());
            return nullptr;
        }
        const T* record = table->Find(key);
        if (record == nullptr) {
            engine::log::Error("找不到表：" + path->second + "中的key：" + std::to_string(key));
        }
        return record;
    }

    // The translation of `title` (found by its English text, letter case ignored) in the current
    // language; `title` itself when no row matches; none when no language table is loaded.
    template <class T>
    requires std::is_same_v<T, LanguageSData>
    [[nodiscard]] std::optional<std::string> getDictDataByStr(std::string_view title) const {
        return Translate(title);
    }

    [[nodiscard]] Lang CurrentLanguage() const { return currentLanguage_; }
    void CurrentLanguage(Lang lang) { currentLanguage_ = lang; }

    // Every table that failed to load since Init, in load order.
    [[nodiscard]] const std::vector<TableLoadError>& LoadFailures() const { return failures_; }
    // The failure of one table path id ("building"), or nullptr when it loaded.
    [[nodiscard]] const TableLoadError* LoadFailure(std::string_view pathID) const;

  protected:
    void Fail(TableLoadError error);

    std::unordered_map<std::string, std::unique_ptr<TableBase>> dictStaticData;
    std::unordered_map<std::type_index, std::string> tablePath;
    bool inited = false;

  private:
    [[nodiscard]] std::optional<std::string> Translate(std::string_view title) const;

    std::vector<TableLoadError> failures_;
    Lang currentLanguage_ = Lang::en;
};

// Mystery reward rows of one (strategy, level_min, level_max), lightest weight first.
struct WrapMysteryRewards {
    std::string key;  // "strategy_levelmin_levelmax", e.g. "1_5_9"
    std::vector<const MysteryRewardSData*> mysteryRewardSDatas;
    std::int32_t allWeights = 0;
};

// The game's registry: loads the nine tables of the game and groups the mystery rewards.
class WumbleStaticDataManager : public StaticDataManager {
  public:
    // Path ids in load order.
    static constexpr std::string_view kAchievement = "achievement";
    static constexpr std::string_view kBuilding = "building";
    static constexpr std::string_view kTask = "task";
    static constexpr std::string_view kMystery = "mystery";
    static constexpr std::string_view kLanguage = "Launguage";
    static constexpr std::string_view kCountry = "korvalConfig/LocalLanguageConfig";
    static constexpr std::string_view kBuff = "buff";
    static constexpr std::string_view kABTest = "abtest";
    static constexpr std::string_view kQuest = "quest";

    // The game's registry, created and initialised on first access (main thread).
    static WumbleStaticDataManager& Instance();

    // A registry of its own (tests, tools); nothing is loaded until Init.
    WumbleStaticDataManager() = default;

    // Base Init; on the first call also loads the nine tables in order and groups the mystery
    // rewards. Answers what the base answers: a failed table (unreadable, no data rows, or a
    // creature ladder that does not climb to a top) shows in LoadFailures().
    bool Init() override;

    // Groups in the order of their first row in the table.
    [[nodiscard]] const std::vector<WrapMysteryRewards>& MysteryRewardDatasDic() const {
        return mysteryGroups_;
    }
    [[nodiscard]] const WrapMysteryRewards* FindMysteryRewards(std::string_view key) const;

  private:
    void GroupMysteryRewards();
    // Fails the creature ladder when a building upgrades to itself, a step names no building
    // of its own city, or the steps come round in a loop.
    void CheckLadder();
    // Fails a loaded table that holds no data row; true when it holds one.
    bool CheckHasRows(std::string_view pathID);
    // Where a table's first data row stands.
    static constexpr int kFirstDataLine = 4;

    std::vector<WrapMysteryRewards> mysteryGroups_;
};

}  // namespace wumble
