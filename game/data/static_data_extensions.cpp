/*
 * Derives display and economy values from static data records: prices and production by level,
 * sprite paths and sprites, and translated titles. The two level curves change formula above
 * LEVEL_THRESHOLD and both end in SaturatingToInt64. Each sprite getter builds its path with the
 * matching path function and passes it to the shared Resources. Titles are translated first and
 * then, in GetTitle, used as format texts. Overloads without a registry use the game's own, which
 * loads its tables on first use.
 */
#include "game/data/static_data_extensions.hpp"

#include <cmath>

#include "engine/format/format.hpp"
#include "engine/resources/resources.hpp"
#include "game/core/saturating.hpp"

namespace wumble {

namespace {

// Falls back to the raw title when the registry has no value for it, so callers get text even
// without a language table.
std::string Translate(const std::string& title, const StaticDataManager& registry) {
    return registry.getDictDataByStr<LanguageSData>(title).value_or(title);
}

}  // namespace

// Level 1 has exponent 0 and costs 600; level 31 has base 600×31 − 18000 = 600 before the large
// factor. Levels below 1 are not rejected: level 0 gives e^−1.03 × 600, truncated to 214.
std::int64_t GetBasePriceOfLevel(std::int32_t level) {
    float price = 0.0f;
    if (level <= LEVEL_THRESHOLD) {
        const float exponent = static_cast<float>(level - 1) * 1.03f;
        // A single-precision exp: evaluated wider, then rounded to float once.
        const auto e = static_cast<float>(std::exp(static_cast<double>(exponent)));
        price = e * 600.0f;
    } else {
        // The product is formed in 64 bits because 600 × level leaves the int32 range from level
        // 3579140 on. The base is 0 at level 30, so that level must stay in the exponential branch
        // or its price would be 0.
        const auto base = static_cast<float>(600 * std::int64_t{level} - 18000);
        price = base * 26284476334080.0f;
    }
    // From level 615 on the float exceeds the int64 range, so the price stays at the maximum.
    return SaturatingToInt64(price);
}

std::int64_t GetBasePrice(const BuildingSData& building) {
    return GetBasePriceOfLevel(building.level);
}

// Level 1 gives 5, level 2 gives 10.005 truncated to 10, and level 31 gives 1 × 5 × 1089964032 =
// 5449820160, about twice level 30.
std::int64_t GetProductionOfLevel(std::int32_t level) {
    float production = 0.0f;
    if (level <= LEVEL_THRESHOLD) {
        const auto power = static_cast<float>(
            std::pow(static_cast<double>(2.001f), static_cast<double>(level - 1)));
        production = power * 5.0f;
    } else {
        // The branch guarantees level − 30 is at least 1, so the root is never taken of a negative
        // number.
        const auto root = static_cast<float>(std::sqrt(static_cast<double>(level - 30)));
        production = root * 5.0f * 1089964032.0f;
    }
    return SaturatingToInt64(production);
}

std::int64_t GetProduction(const BuildingSData& building) {
    return GetProductionOfLevel(building.level);
}

std::string GetIconSpritePath(const BuildingSData& building) {
    return "Sprites/Buildings/" + building.icon;
}

// The cold icon is drawn from the same sprite as the icon; `coldIcon` is not used for loading.
std::string GetColdIconSpritePath(const BuildingSData& building) {
    return "Sprites/Buildings/" + building.icon;
}

std::string GetIconSpritePath(const TaskSData& task) {
    return "Sprites/Task/" + task.icon;
}

std::string GetBackgroundSpritePath(std::string_view cityName) {
    return "Sprites/GameScreen/" + std::string(cityName);
}

std::string GetWelcomeSpritePath(std::string_view cityName) {
    return "Sprites/GameScreen/welcome_" + std::string(cityName);
}

const engine::Sprite* GetIconSprite(const BuildingSData& building) {
    return engine::Resources::Instance().LoadSprite(GetIconSpritePath(building));
}

const engine::Sprite* GetColdIconSprite(const BuildingSData& building) {
    return engine::Resources::Instance().LoadSprite(GetColdIconSpritePath(building));
}

const engine::Sprite* GetIconSprite(const TaskSData& task) {
    return engine::Resources::Instance().LoadSprite(GetIconSpritePath(task));
}

const engine::Sprite* GetBackgroundSprite(std::string_view cityName) {
    return engine::Resources::Instance().LoadSprite(GetBackgroundSpritePath(cityName));
}

const engine::Sprite* GetWelcomeSprite(std::string_view cityName) {
    return engine::Resources::Instance().LoadSprite(GetWelcomeSpritePath(cityName));
}

std::string translatedTitle(const BuildingSData& building, const StaticDataManager& registry) {
    return Translate(building.title, registry);
}

std::string translatedTitle(const TaskSData& task, const StaticDataManager& registry) {
    return Translate(task.title, registry);
}

std::string translatedTitle(const AchievementSData& achievement,
                            const StaticDataManager& registry) {
    return Translate(achievement.title, registry);
}

// Translation comes before formatting because the language table is searched for the title with
// its placeholder still in it; a filled-in number would prevent the match.
std::string GetTitle(const AchievementSData& achievement, const StaticDataManager& registry) {
    return engine::format::Composite(translatedTitle(achievement, registry), {achievement.target});
}

std::string GetTitle(const TaskSData& task, const StaticDataManager& registry) {
    return engine::format::Composite(translatedTitle(task, registry), {task.target});
}

// The effect is a fraction shown as a percentage: 0.25 becomes 25. It is passed as ready-made
// text, so the format step does not choose the number's form.
std::string GetTitle(const BuffSData& buff, const StaticDataManager& registry) {
    return engine::format::Composite(Translate(buff.title, registry),
                                     {engine::format::PlainFloat(buff.effect * 100.0f)});
}

std::string translatedTitle(const BuildingSData& building) {
    return translatedTitle(building, WumbleStaticDataManager::Instance());
}

std::string GetTitle(const AchievementSData& achievement) {
    return GetTitle(achievement, WumbleStaticDataManager::Instance());
}

std::string GetTitle(const TaskSData& task) {
    return GetTitle(task, WumbleStaticDataManager::Instance());
}

std::string GetTitle(const BuffSData& buff) {
    return GetTitle(buff, WumbleStaticDataManager::Instance());
}

}  // namespace wumble
