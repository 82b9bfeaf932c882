/*
 * Stands in for the game's service providers with objects whose answers a test writes straight
 * into public fields. Questions read those fields back, while calls that would have an effect are
 * counted or appended to lists the test can inspect afterwards. Doubles built on a Null class
 * inherit its behaviour for whatever they don't override; the others implement their interface
 * directly. CoinTap differs in that it wraps a working ledger and passes calls on to it.
 */
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "game/services/ads.hpp"
#include "game/services/boosts.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/experiments.hpp"
#include "game/services/fortune_creature.hpp"
#include "game/services/launch_page.hpp"
#include "game/services/notices.hpp"
#include "game/services/screens.hpp"
#include "game/services/service.hpp"
#include "game/services/shop.hpp"
#include "game/services/tasks.hpp"

// Providers for tests whose answers are plain fields (their defaults are the null object's), so a
// test sets the one answer it needs and installs the double with Install<I>(double).
namespace wumble::test {

// The four flags are independent of one another and of `buffs`: setting `doubleCoin` changes no
// buff value, so a test that needs both sets both.
class BoostsDouble final : public Boosts {
  public:
    bool betterBox = false;
    bool fasterBox = false;
    bool autoMerge = false;
    bool doubleCoin = false;
    // By BuffType: Increace 0, Mystery 1, DoubleCrit 2.
    std::array<float, 3> buffs{};
    // Counts the calls alone: a reset leaves `buffs` and the flags as the test set them.
    int rebuildResets = 0;
    // The seconds of each call in order; adding time does not switch `autoMerge` on.
    std::vector<float> autoMergeAdded;

    bool HasBetterBoxBuff() override { return betterBox; }
    bool HasFasterBoxBuff() override { return fasterBox; }
    bool IsAutoMerge() override { return autoMerge; }
    bool IsDoubleCoin() override { return doubleCoin; }
    float GetBuffbyType(std::int32_t type) override {
        // The range is tested before the cast, since -1 would become a huge index. Type 2 reads
        // buffs[2]; -1 and 3 both give 0.
        return type >= 0 && type < 3 ? buffs[static_cast<std::size_t>(type)] : 0.0f;
    }
    void ResetBuffWhenRebuild() override { ++rebuildResets; }
    void AddAutoMergeTime(float seconds) override { autoMergeAdded.push_back(seconds); }
};

// The getters hand back their field unchanged, with no rule linking one experiment to another, so
// a test can set combinations freely. The two ad counters can also be written by the code under
// test, through the setter overloads.
class ExperimentsDouble final : public Experiments::Null {
  public:
    bool moreSlotTips = false;
    std::int32_t noSlotTipType = 3;
    bool citySwitch = false;
    std::int32_t giftBoxStrategy = 1;
    std::int32_t redDot = 1;
    bool newAutoMergeUI = false;
    bool haptic = false;
    // The counters as written; the group is whatever the test sets.
    std::int32_t adShown = 0;
    std::int32_t adClick = 0;
    // Not derived from the ad counters: raising `adShown` or `adClick` leaves the group alone.
    UserGroup group = UserGroup::D;
    bool homeAd = false;
    bool crazyModeLimit = true;
    std::int32_t userDimen = 2;
    bool cLevelStrategy = false;
    bool newTaskMode = false;

    bool IsMoreSlotTipsExp() override { return moreSlotTips; }
    std::int32_t GetNoSlotTipType() override { return noSlotTipType; }
    bool IsCitySwitchExp() override { return citySwitch; }
    std::int32_t GetGiftBoxStrategy() override { return giftBoxStrategy; }
    std::int32_t DIV_RED_DOT() override { return redDot; }
    bool IsNewAutoMergeUI() override { return newAutoMergeUI; }
    bool HasHaptic() override { return haptic; }
    std::int32_t AdShownTimes() override { return adShown; }
    // Stores the value as given, replacing the old one; a caller that counts up has to read, add
    // one and write back.
    void AdShownTimes(std::int32_t value) override { adShown = value; }
    std::int32_t AdClickTimes() override { return adClick; }
    void AdClickTimes(std::int32_t value) override { adClick = value; }
    UserGroup GetUserGroup() override { return group; }
    // Derived from `group`, so the name and the group a caller sees cannot disagree.
    std::string_view GetUserGroupName() override { return UserGroupName(group); }
    bool HasHomeAd() override { return homeAd; }
    bool HasCrazyModeLimit() override { return crazyModeLimit; }
    std::int32_t GetUserDimen() override { return userDimen; }
    bool HasCLevelStrategy() override { return cLevelStrategy; }
    bool UseNewTaskMode() override { return newTaskMode; }
};

// Three separate answers: generating a creature neither sets `owned` nor changes `active`, so a
// test that follows the whole course updates the fields itself.
class FortuneCreatureDouble final : public FortuneCreature::Null {
  public:
    bool active = false;
    std::int32_t generated = 0;
    bool owned = false;

    bool IsFortuneDogActive() override { return active; }
    std::int32_t GenerateFortuneDog() override { return generated; }
    bool hasFortuneDog() override { return owned; }
};

// Rewarded videos that pay (or fail) at once.
class AdsDouble final : public Ads::Null {
  public:
    // Chooses which callback a video runs; false makes each request fail until a test says
    // otherwise.
    bool videoPays = false;
    int afterDialogClose = 0;
    int interstitialLoads = 0;
    // Noted before the outcome runs, so a callback that looks here already finds its own
    // placement.
    std::vector<std::string> placements;

    void ShowRewardedAD(std::string_view placement, std::function<void()> reward,
                        std::function<void()> fail) override {
        placements.emplace_back(placement);
        // Exactly one of the two callbacks is chosen, and it runs before this call returns. Code
        // under test must therefore have its state ready before asking for a video.
        const auto& outcome = videoPays ? reward : fail;
        // Calling an empty std::function throws std::bad_function_call, so a caller that passed no
        // callback for this outcome is simply skipped.
        if (outcome) {
            outcome();
        }
    }
    void TryShowAfterDialogClose() override { ++afterDialogClose; }
    void requestIntersAD() override { ++interstitialLoads; }
};

// Says the launch page is still showing until the test sets `ended`.
class LaunchPageDouble final : public LaunchPage {
  public:
    bool ended = false;
    bool IsLaunchPageEnd() override { return ended; }
};

// Every notice as "title|content", in the order shown, and by kind.
class NoticesDouble final : public Notices {
  public:
    // Keeps the order across the three kinds, which the separate lists cannot show.
    std::vector<std::string> all;
    std::vector<std::string> notices;       // ShowNotice
    std::vector<std::string> shortNotices;  // ShowShortNotice
    std::vector<std::string> opened;        // OpenShortNotice, "title|content|positive"

    void ShowNotice(std::string_view title, std::string_view content) override {
        Note(notices, Entry(title, content));
    }
    // The content comes first here, unlike in ShowNotice; Entry is given them swapped back, so
    // both kinds read "title|content".
    void ShowShortNotice(std::string_view content, std::string_view title) override {
        Note(shortNotices, Entry(title, content));
    }
    void OpenShortNotice(std::string_view content, std::string_view title,
                         bool isPositive) override {
        // Opening "Hi" with content "there" and isPositive false is noted as "Hi|there|negative",
        // in `opened` and in `all`.
        Note(opened, Entry(title, content) + (isPositive ? "|positive" : "|negative"));
    }

  private:
    static std::string Entry(std::string_view title, std::string_view content) {
        return std::string(title) + "|" + std::string(content);
    }
    // `kind` is one of the three lists by kind. Adding to both here keeps `all` equal in length to
    // those three together.
    void Note(std::vector<std::string>& kind, const std::string& entry) {
        kind.push_back(entry);
        all.push_back(entry);
    }
};

// Screens opened by id; `handled` answers whether a screen was there to open.
class ScreensDouble final : public Screens {
  public:
    bool handled = true;
    // The transparent comparator lets Count look up a string_view without building a string.
    std::map<std::string, int, std::less<>> opened;

    bool Open(std::string_view id, const ScreenArgs& /*args*/) override {
        // Counted even when `handled` is false, so this tells how often a screen was asked for,
        // not whether it opened. The first request creates the entry at 0 and raises it to 1.
        ++opened[std::string(id)];
        return handled;
    }
    [[nodiscard]] int Count(std::string_view id) const {
        // Uses find because operator[] would add an entry for an id that was never opened, and
        // cannot be called on a const map.
        const auto it = opened.find(id);
        return it != opened.end() ? it->second : 0;
    }
};

// The task and achievement dots are set apart, so a test can light one without the other.
class TasksDouble final : public Tasks::Null {
  public:
    bool taskRedDot = false;
    bool achievementRedDot = false;
    bool ShouldShowRedDot() override { return taskRedDot; }
    bool AchievementRedDot() override { return achievementRedDot; }
};

// Overrides just the red dot; the rest of the shop is the null object's.
class ShopDouble final : public Shop::Null {
  public:
    bool redDot = false;
    bool shouldDisplayRedDot() override { return redDot; }
};

// Notes every coin income in `added`, then hands it to the ledger that was in force.
class CoinTap final : public CoinLedger {
  public:
    // Keeps references to both, so the wrapped ledger and the list must outlive the tap.
    CoinTap(CoinLedger& inner, std::vector<std::int64_t>& added) : inner_(inner), added_(added) {}
    void AddCoins(std::int64_t amount) override {
        // Noted before it is passed on, as given: zero or negative amounts are listed too.
        added_.push_back(amount);
        inner_.AddCoins(amount);
    }
    std::string GetSuffix(std::int64_t amount) override { return inner_.GetSuffix(amount); }
    // Resets the wrapped ledger but leaves `added` as it is, so incomes noted before a reset stay
    // listed.
    void ResetCoins() override { inner_.ResetCoins(); }

  private:
    CoinLedger& inner_;
    std::vector<std::int64_t>& added_;
};

}  // namespace wumble::test
