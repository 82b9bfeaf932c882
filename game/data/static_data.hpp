#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace wumble {

// Base of every static table record.
struct StaticData {};

// A public field of a record, named as the table's header names it.
template <class T, class M>
struct FieldRef {
    std::string_view name;
    M T::*member;
};

template <class T, class M>
constexpr FieldRef<T, M> Field(std::string_view name, M T::*member) {
    return {name, member};
}

// A record type lists its table fields with `static constexpr auto Fields()`, returning a tuple
// of Field(...) in column order.
template <class T>
concept StaticRecord = std::is_base_of_v<StaticData, T> && requires {
    T::Fields();
};

// One row of the creature ladder, per level and city.
struct BuildingSData : StaticData {
    std::int32_t id = 0;
    std::string title;  // English name; translated through the language table
    std::string group;  // the city this row belongs to, e.g. "Shanghai"
    std::string icon;   // sprite name under "Sprites/Buildings/"
    std::string coldIcon;
    std::int32_t level = 0;    // from 1
    std::int32_t upgrade = 0;  // the next level's id; 0 at the top of the ladder
    std::int32_t anim = 0;

    static constexpr auto Fields() {
        using S = BuildingSData;
        return std::tuple{Field("id", &S::id),
                          Field("title", &S::title),
                          Field("group", &S::group),
                          Field("icon", &S::icon),
                          Field("coldIcon", &S::coldIcon),
                          Field("level", &S::level),
                          Field("upgrade", &S::upgrade),
                          Field("anim", &S::anim)};
    }
};

struct MysteryRewardSData : StaticData {
    std::int32_t id = 0;
    std::int32_t strategy = 0;
    std::int32_t level_min = 0;
    std::int32_t level_max = 0;
    std::int32_t wumble_level = 0;  // levels below the city's highest level
    std::int32_t weights = 0;

    static constexpr auto Fields() {
        using S = MysteryRewardSData;
        return std::tuple{Field("id", &S::id),
                          Field("strategy", &S::strategy),
                          Field("level_min", &S::level_min),
                          Field("level_max", &S::level_max),
                          Field("wumble_level", &S::wumble_level),
                          Field("weights", &S::weights)};
    }
};

struct AchievementSData : StaticData {
    std::int32_t id = 0;
    std::string title;  // format text with one placeholder {0} = target
    std::string type;   // member name of the achievement type enumeration
    std::string icon;
    std::int32_t level = 0;
    std::int32_t reward = 0;
    std::int32_t rewardType = 0;  // 1 coins, 2 spawn level
    std::int32_t target = 0;
    std::int32_t next = 0;  // id of the next tier; 0 for the last

    static constexpr auto Fields() {
        using S = AchievementSData;
        return std::tuple{Field("id", &S::id),
                          Field("title", &S::title),
                          Field("type", &S::type),
                          Field("icon", &S::icon),
                          Field("level", &S::level),
                          Field("reward", &S::reward),
                          Field("rewardType", &S::rewardType),
                          Field("target", &S::target),
                          Field("next", &S::next)};
    }
};

struct TaskSData : StaticData {
    std::int32_t id = 0;
    std::string title;  // format text with one placeholder {0} = target
    std::string type;   // member name of the task type enumeration
    std::string icon;   // sprite name under "Sprites/Task/"
    std::int32_t reward = 0;
    std::int32_t target = 0;

    static constexpr auto Fields() {
        using S = TaskSData;
        return std::tuple{Field("id", &S::id),         Field("title", &S::title),
                          Field("type", &S::type),     Field("icon", &S::icon),
                          Field("reward", &S::reward), Field("target", &S::target)};
    }
};

// One step of the quest chain. The title is shown as it stands (not translated), with {0} =
// target.
struct QuestSData : StaticData {
    std::int32_t id = 0;
    std::string title;
    std::string type;         // member name of the quest type enumeration
    std::string icon;         // not used
    std::int32_t reward = 0;  // coin multiplier of the income per second
    std::int32_t target = 0;
    std::int32_t next = 0;  // id of the following quest; 0 ends the chain

    static constexpr auto Fields() {
        using S = QuestSData;
        return std::tuple{Field("id", &S::id),         Field("title", &S::title),
                          Field("type", &S::type),     Field("icon", &S::icon),
                          Field("reward", &S::reward), Field("target", &S::target),
                          Field("next", &S::next)};
    }
};

// One experiment as the testers' panel lists it: the preference `key` its group is stored
// under, and `group_count` groups, each cell "value-description" (group1 … group5).
struct ABTestSData : StaticData {
    std::string name;
    std::string div;
    std::string key;
    std::int32_t do_exp_in_andoid = 0;
    std::int32_t do_exp_in_ios = 0;
    std::int32_t default_andriod_exp_group = 0;
    std::int32_t default_ios_exp_group = 0;
    std::int32_t default_editor_exp_group = 0;
    std::int32_t group_count = 0;
    std::string group1;
    std::string group2;
    std::string group3;
    std::string group4;
    std::string group5;

    static constexpr auto Fields() {
        using S = ABTestSData;
        return std::tuple{Field("name", &S::name),
                          Field("div", &S::div),
                          Field("key", &S::key),
                          Field("do_exp_in_andoid", &S::do_exp_in_andoid),
                          Field("do_exp_in_ios", &S::do_exp_in_ios),
                          Field("default_andriod_exp_group", &S::default_andriod_exp_group),
                          Field("default_ios_exp_group", &S::default_ios_exp_group),
                          Field("default_editor_exp_group", &S::default_editor_exp_group),
                          Field("group_count", &S::group_count),
                          Field("group1", &S::group1),
                          Field("group2", &S::group2),
                          Field("group3", &S::group3),
                          Field("group4", &S::group4),
                          Field("group5", &S::group5)};
    }
};

// One permanent boost (a completed collection's): `buffType` names a BuffType member
// ("Increace", "Mystery", "DoubleCrit"), `effect` is a fraction (0.1 means 10 %).
struct BuffSData : StaticData {
    std::int32_t id = 0;
    std::string title;  // format text; {0} is replaced by effect × 100
    std::string buffType;
    float effect = 0.0f;

    static constexpr auto Fields() {
        using S = BuffSData;
        return std::tuple{Field("id", &S::id), Field("title", &S::title),
                          Field("buffType", &S::buffType), Field("effect", &S::effect)};
    }
};

// Columns of the language table, in table order.
enum class Lang { en, de, es, fr, id, jp, kr, pt, ru, th, vi };
inline constexpr std::size_t kLangCount = 11;
inline constexpr std::string_view kLangCodes[kLangCount] = {"en", "de", "es", "fr", "id", "jp",
                                                            "kr", "pt", "ru", "th", "vi"};

// One text in every language; rows are keyed by position.
struct LanguageSData : StaticData {
    std::string en, de, es, fr, id, jp, kr, pt, ru, th, vi;

    [[nodiscard]] const std::string& Text(Lang lang) const;

    static constexpr auto Fields() {
        using S = LanguageSData;
        return std::tuple{Field("en", &S::en), Field("de", &S::de), Field("es", &S::es),
                          Field("fr", &S::fr), Field("id", &S::id), Field("jp", &S::jp),
                          Field("kr", &S::kr), Field("pt", &S::pt), Field("ru", &S::ru),
                          Field("th", &S::th), Field("vi", &S::vi)};
    }
};

// One row per country: how cash is shown there.
struct LocalLanguageConfigSData : StaticData {
    std::int32_t id = 0;
    std::string Country;  // country code, e.g. "US"
    std::string LocalLanguage;
    std::string CurrencySymbol;
    std::string WithdrawalChannel;
    float ExchangeRate = 0.0f;  // local units per one unit of in-game cash
    std::int32_t DailyCash = 0;
    std::string CashIconName;
    std::string DialogCash;
    std::string DialogMainCash;
    std::int32_t Obstacle = 0;
    std::int32_t BackGround = 0;
    std::int32_t Logo = 0;
    std::int32_t PayLogo = 0;
    std::int32_t BigBackGround = 0;
    std::string CountryAndLanguage;

    static constexpr auto Fields() {
        using S = LocalLanguageConfigSData;
        return std::tuple{Field("id", &S::id),
                          Field("Country", &S::Country),
                          Field("LocalLanguage", &S::LocalLanguage),
                          Field("CurrencySymbol", &S::CurrencySymbol),
                          Field("WithdrawalChannel", &S::WithdrawalChannel),
                          Field("ExchangeRate", &S::ExchangeRate),
                          Field("DailyCash", &S::DailyCash),
                          Field("CashIconName", &S::CashIconName),
                          Field("DialogCash", &S::DialogCash),
                          Field("DialogMainCash", &S::DialogMainCash),
                          Field("Obstacle", &S::Obstacle),
                          Field("BackGround", &S::BackGround),
                          Field("Logo", &S::Logo),
                          Field("PayLogo", &S::PayLogo),
                          Field("BigBackGround", &S::BigBackGround),
                          Field("CountryAndLanguage", &S::CountryAndLanguage)};
    }
};

// A loaded table of any record type.
class TableBase {
  public:
    TableBase() = default;
    TableBase(const TableBase&) = delete;
    TableBase& operator=(const TableBase&) = delete;
    virtual ~TableBase() = default;

    [[nodiscard]] virtual std::size_t Count() const = 0;
    // Row keys in table order.
    [[nodiscard]] const std::vector<std::int32_t>& Keys() const { return keys_; }

  protected:
    std::vector<std::int32_t> keys_;
};

// Records keyed by their row key. Records never move once stored: callers may keep pointers for
// the life of the registry.
template <class T>
class StaticTable final : public TableBase {
  public:
    [[nodiscard]] const T* Find(std::int32_t key) const {
        auto it = byKey_.find(key);
        return it == byKey_.end() ? nullptr : &it->second;
    }
    [[nodiscard]] std::size_t Count() const override { return rows_.size(); }
    // Records in table order.
    [[nodiscard]] const std::vector<const T*>& Rows() const { return rows_; }

    // False (and nothing stored) when the key is present already.
    bool Insert(std::int32_t key, T record) {
        auto [it, inserted] = byKey_.try_emplace(key, std::move(record));
        if (inserted) {
            rows_.push_back(&it->second);
            keys_.push_back(key);
        }
        return inserted;
    }

  private:
    std::unordered_map<std::int32_t, T> byKey_;
    std::vector<const T*> rows_;
};

}  // namespace wumble
