// The service registry: scoped installation, nesting, the null objects and the console listing.
#include "game/services/service.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/console/command_registry.hpp"
#include "engine/runtime/runtime.hpp"
#include "game/services/ads.hpp"
#include "game/services/board_slots.hpp"
#include "game/services/boosts.hpp"
#include "game/services/coin_ledger.hpp"
#include "game/services/experiments.hpp"
#include "game/services/fortune_creature.hpp"
#include "game/services/game_context.hpp"
#include "game/services/launch_page.hpp"
#include "game/services/remote_config.hpp"
#include "game/services/remote_resources.hpp"
#include "game/services/screens.hpp"
#include "game/services/services.hpp"
#include "game/services/tutorial.hpp"
#include "tests/support/game_world.hpp"
#include "tests/support/service_doubles.hpp"

namespace wumble {
namespace {

using ::testing::ElementsAre;

// A provider that answers its own name for GetNoSlotTipType.
class Numbered final : public Experiments::Null {
  public:
    explicit Numbered(std::int32_t n) : n_(n) {}
    std::int32_t GetNoSlotTipType() override { return n_; }

  private:
    std::int32_t n_;
};

// Asks whichever provider is in force. The providers here carry different numbers, and none of
// them is 3, so the answer tells which one is installed; 3 means the null object.
std::int32_t Answer() {
    return Service<Experiments>::Get().GetNoSlotTipType();
}

class ServiceTest : public test::ServicesTest {};

TEST_F(ServiceTest, AnInstallationAnswersWhileItsHandleLives) {
    EXPECT_FALSE(Service<Experiments>::Installed());
    EXPECT_EQ(Answer(), 3) << "the null object";
    // Declared outside the block, because the registry refers to the provider itself and the
    // handle has to end first.
    Numbered one(1);
    {
        const auto handle = Install<Experiments>(one);
        EXPECT_TRUE(handle.Active());
        EXPECT_TRUE(Service<Experiments>::Installed());
        // The same address, so the installed object itself answers and not a copy.
        EXPECT_EQ(&Service<Experiments>::Get(), &one);
        EXPECT_EQ(Answer(), 1);
    }
    EXPECT_FALSE(Service<Experiments>::Installed());
    EXPECT_EQ(Answer(), 3);
}

// Installations nest; whichever ends, the others keep exactly what they held.
TEST_F(ServiceTest, NestedInstallationsRestoreInAnyOrder) {
    struct Case {
        const char* name;
        std::vector<int> endOrder;               // handles 0, 1, 2 ended in this order
        std::vector<std::int32_t> answersAfter;  // the answer after each end
    };
    // Handle k installs a provider answering 1, 2 and 4; the null object answers 3.
    const Case cases[] = {
        {"latest first", {2, 1, 0}, {2, 1, 3}},
        {"oldest first", {0, 1, 2}, {4, 4, 3}},
        {"middle first", {1, 2, 0}, {4, 1, 3}},
        {"middle last", {2, 0, 1}, {2, 2, 3}},
    };
    Numbered providers[] = {Numbered(1), Numbered(2), Numbered(4)};
    // For the order 0, 1, 2 the answers are 4, 4, 3: the lower two end unseen beneath the last.
    // For 1, 2, 0 they are 4, 1, 3: handle 1 ends unseen, and ending handle 2 then uncovers handle
    // 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Elements are installed in array order, so handle 2 lies on top and answers 4.
        ServiceHandle<Experiments> handles[] = {Install<Experiments>(providers[0]),
                                                Install<Experiments>(providers[1]),
                                                Install<Experiments>(providers[2])};
        ASSERT_EQ(Answer(), 4);
        std::vector<std::int32_t> answers;
        for (const int i : c.endOrder) {
            handles[i].End();
            answers.push_back(Answer());
        }
        EXPECT_EQ(answers, c.answersAfter);
        EXPECT_FALSE(Service<Experiments>::Installed());
    }
}

TEST_F(ServiceTest, AMovedHandleKeepsItsPlaceAndAResetEndsEveryInstallation) {
    Numbered one(1);
    Numbered two(2);
    auto below = Install<Experiments>(one);
    auto above = Install<Experiments>(two);
    // Moving passes the installation on without ending and renewing it: a renewed one would lie
    // above two and answer 1 here.
    ServiceHandle<Experiments> moved = std::move(below);
    EXPECT_FALSE(below.Active());  // NOLINT(bugprone-use-after-move): the moved-from state
    EXPECT_TRUE(moved.Active());
    EXPECT_EQ(Answer(), 2);
    above.End();
    EXPECT_EQ(Answer(), 1) << "the moved handle still covers the null object";
    ServiceHandle<Experiments> assigned;
    // Assignment to an empty handle takes over the place in the same way.
    assigned = std::move(moved);
    EXPECT_EQ(Answer(), 1);

    // A member handle of the provider's owner installs in place and may change what it holds.
    ServiceHandle<Experiments> member;
    // Installs above the handle that still holds one, so 2 answers.
    member.Reset(two);
    EXPECT_EQ(Answer(), 2);
    // Replaces what the active handle holds; two is no longer installed through it, so 1 answers.
    member.Reset(one);
    EXPECT_EQ(Answer(), 1);
    member.End();

    // Two handles are live at the reset, assigned below and again above it; both must learn that
    // their installation is gone.
    auto again = Install<Experiments>(two);
    ResetAllServices();
    EXPECT_EQ(Answer(), 3);
    EXPECT_FALSE(again.Active());
    EXPECT_FALSE(assigned.Active());
    again.End();  // ends nothing: the reset did
    EXPECT_EQ(Answer(), 3);
}

// What the game sees while a provider is absent.
TEST_F(ServiceTest, TheNullObjectsAnswerWhatTheGameSeesWithoutTheProvider) {
    // Nothing is installed at this point, so Get gives a null object, and the caller needs no
    // check for absence.
    Experiments& experiments = Service<Experiments>::Get();
    EXPECT_EQ(experiments.GetNoSlotTipType(), 3);
    EXPECT_EQ(experiments.GetGiftBoxStrategy(), 1);
    EXPECT_EQ(experiments.DIV_RED_DOT(), 1);
    EXPECT_FALSE(experiments.IsMoreSlotTipsExp());
    EXPECT_FALSE(experiments.HasHaptic());
    Boosts& boosts = Service<Boosts>::Get();
    EXPECT_FALSE(boosts.IsDoubleCoin());
    EXPECT_FALSE(boosts.HasFasterBoxBuff());
    EXPECT_EQ(boosts.GetBuffbyType(2), 0.0f);
    Tutorial& tutorial = Service<Tutorial>::Get();
    EXPECT_FALSE(tutorial.ShouldTutorial());
    EXPECT_FALSE(tutorial.isInTutorial());
    EXPECT_EQ(tutorial.index(), -1);
    EXPECT_FALSE(Service<FortuneCreature>::Get().IsFortuneDogActive());
    EXPECT_EQ(Service<FortuneCreature>::Get().GenerateFortuneDog(), 0);
    EXPECT_FALSE(Service<LaunchPage>::Get().IsLaunchPageEnd());
    // Nothing holds the launch without the resource request.
    EXPECT_TRUE(Service<RemoteResources>::Get().ResourcesInfoLoaded());
    EXPECT_FALSE(Service<RemoteConfig>::Get().shouldShowEvaluateDialog());
    const auto intervals = Service<RemoteConfig>::Get().adIntervalData();
    ASSERT_TRUE(intervals.has_value());
    EXPECT_EQ(intervals->intervalC, 180);
    EXPECT_EQ(intervals->intervalB, 60);
    EXPECT_EQ(intervals->intervalA, 30);
    // Compares addresses: the null object hands out the built-in text itself and makes no copy.
    EXPECT_EQ(&Service<RemoteConfig>::Get().adUnitStrategy(), &BuiltInAdUnitStrategy());
    // Nothing is counted without the provider: writes are dropped and the group stays D.
    experiments.AdShownTimes(500);
    EXPECT_EQ(experiments.AdShownTimes(), 0);
    EXPECT_EQ(experiments.GetUserGroup(), UserGroup::D);
    // The null ledger returns the plain digits without shortening them.
    EXPECT_EQ(Service<CoinLedger>::Get().GetSuffix(1234567), "1234567");
    EXPECT_EQ(Service<BoardSlots>::Get().GetActiveSlotCount(), 25);
    EXPECT_FALSE(Service<BoardSlots>::Get().GetAdSlotIndex().has_value());
    EXPECT_FALSE(Service<Screens>::Get().Open(ScreenId::NoSlotTip, {}));

    // No video is ready: the failure runs, at once; no interstitial shows, so its close runs.
    std::vector<std::string> outcomes;
    // The result is checked with no frame run in between, so both callbacks have to be called
    // before these functions return. A game that waits for one of them therefore goes on without a
    // provider.
    Service<Ads>::Get().ShowRewardedAD(
        "Pond", [&] { outcomes.emplace_back("reward"); }, [&] { outcomes.emplace_back("fail"); });
    Service<Ads>::Get().TryShowInterAfterCashGain([&] { outcomes.emplace_back("closed"); });
    EXPECT_THAT(outcomes, ElementsAre("fail", "closed"));
}

// The built-in strategy text is the JSON the strategies' reader expects: two strategies, the
// first limited to its scenes, each with its own 16-digit lowercase hexadecimal units.
TEST(BuiltInAdUnitStrategy, IsAJsonArrayOfTheTwoStrategiesWithWellFormedUnits) {
    // With exceptions switched off, text that is not JSON gives a discarded value; it is no array,
    // so the next check stops the test and prints the text.
    const auto strategies = nlohmann::json::parse(BuiltInAdUnitStrategy(), nullptr, false);
    ASSERT_TRUE(strategies.is_array()) << BuiltInAdUnitStrategy();
    ASSERT_EQ(strategies.size(), 2u);
    EXPECT_EQ(strategies[0]["strategy_name"], "fb_disable");
    EXPECT_EQ(strategies[1]["strategy_name"], "fb_enable");
    // ElementsAre fixes the order and the number of the scenes as well as their names.
    EXPECT_THAT(strategies[0]["condition"]["scene"].get<std::vector<std::string>>(),
                ElementsAre("orchel_upgrade_level_R", "orchel_main_buy_p_R", "orchel_auto_merge_R",
                            "orchel_unlock_R", "orchel_double_R", "orchel_popup_close_F"));
    EXPECT_FALSE(strategies[1].contains("condition"));
    std::vector<std::string> units;
    for (const auto& strategy : strategies) {
        for (const char* kind : {"reward", "interstitial"}) {
            const std::string unit = strategy["max_unit_id"][kind];
            EXPECT_EQ(unit.size(), 16u) << unit;
            // find_first_not_of looks for a character outside the set, so npos means that the unit
            // has none.
            EXPECT_EQ(unit.find_first_not_of("0123456789abcdef"), std::string::npos) << unit;
            units.push_back(unit);
        }
    }
    // Two strategies with two kinds give four units. Sorting puts equal ones side by side, so
    // finding no equal neighbours proves the four distinct.
    std::ranges::sort(units);
    EXPECT_EQ(std::ranges::adjacent_find(units), units.end());
}

TEST(UserGroupName, IsTheLetterOfTheGroupAndNForAnyOtherValue) {
    // 4 and -1 lie just outside the range 0 to 3, one on either side.
    const std::pair<std::int32_t, std::string_view> cases[] = {{0, "D"}, {1, "C"}, {2, "B"},
                                                               {3, "A"}, {4, "N"}, {-1, "N"}};
    for (const auto& [value, name] : cases) {
        EXPECT_EQ(UserGroupName(static_cast<UserGroup>(value)), name) << value;
    }
}

TEST_F(ServiceTest, TheConsoleListsEveryServiceAndWhetherItIsInstalled) {
    engine::RuntimeOptions options;
    options.virtualClock = true;
    engine::Runtime runtime(options);
    engine::console::CommandRegistry commands;
    GameContext context(runtime, commands, LaunchSettings{});
    InstallServices(context);
    test::BoostsDouble boosts;
    // Boosts is the one service provided, so the listing must show installed for it and for no
    // other.
    context.Provide<Boosts>(boosts);

    const auto answer = nlohmann::json::parse(*commands.Execute("services"));
    ASSERT_EQ(answer["ok"], true);
    const auto& list = answer["services"];
    ASSERT_EQ(list.size(), AllServices().size());
    // The listing keeps the order of AllServices, so the two are compared index by index.
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i]["name"], std::string(AllServices()[i].name));
        EXPECT_EQ(list[i]["installed"], AllServices()[i].name == "Boosts") << list[i];
    }
    // The command takes no argument; an extra word gives an answer with ok false, still valid
    // JSON.
    EXPECT_EQ(nlohmann::json::parse(*commands.Execute("services now"))["ok"], false);
}

// The context ends what it keeps, latest first, and runs its shutdown actions latest first.
TEST_F(ServiceTest, TheContextEndsItsInstallationsWithItself) {
    engine::RuntimeOptions options;
    options.virtualClock = true;
    engine::Runtime runtime(options);
    engine::console::CommandRegistry commands;
    // Declared before the block so that it outlives the context whose shutdown actions write to
    // it.
    std::vector<std::string> order;
    {
        GameContext context(runtime, commands, LaunchSettings{});
        // The context takes ownership of this provider, so it lives as long as its installation.
        context.Provide<Experiments>(std::make_unique<Numbered>(7));
        EXPECT_EQ(Answer(), 7);
        context.OnShutdown([&] { order.emplace_back("first"); });
        context.OnShutdown([&] { order.emplace_back("second"); });
        context.Refuse("one");
        context.Refuse("two");
        // The first refusal is the one kept; a later reason does not replace it.
        EXPECT_EQ(context.refusal(), "one");
        // Runs the actions now, second before first, but ends no installation; that waits for the
        // context's destructor at the end of the block.
        context.Shutdown();
        EXPECT_THAT(order, ElementsAre("second", "first"));
        EXPECT_EQ(Answer(), 7) << "the installation lasts as long as the context";
    }
    EXPECT_EQ(Answer(), 3);
}

}  // namespace
}  // namespace wumble
