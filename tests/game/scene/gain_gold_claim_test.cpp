/*
 * Runs the claim button of the random rewards dialog through a table of player states and checks
 * which follow-ups it asks for. The fixture installs doubles of four services; three append to one
 * shared list, which shows the order across services, while the fourth answers from a flag the
 * test sets. Each case rewrites the stored keys and the player's record, opens the dialog, taps
 * the button through the pointer and compares the whole list.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/clock.hpp"
#include "engine/prefs/pref_store.hpp"
#include "game/economy/gain_gold_ui.hpp"
#include "game/services/ads.hpp"
#include "game/services/remote_config.hpp"
#include "game/services/screens.hpp"
#include "game/services/service.hpp"
#include "game/services/tutorial.hpp"
#include "tests/game/board/board_fixture.hpp"

namespace wumble::testing {
namespace {

constexpr std::string_view kClaimPath = "GainGoldUI/Frame/ClaimButton";

// The main scene's Random Rewards dialog, with doubles of the features a claim asks for.
class GainGoldClaim : public BoardScene {
  protected:
    // The doubles go in before Build, so that they already answer while the scene is being set up.
    void SetUp() override {
        BoardScene::SetUp();
        doubles_.emplace(*this);
        Build();
        dialog = root().Find("GainGoldUI")->GetComponent<GainGoldUI>();
        ASSERT_NE(dialog, nullptr);
    }
    void TearDown() override {
        // The base class tears down while the doubles are still installed, so a call made on the
        // way out still finds them.
        BoardScene::TearDown();
        doubles_.reset();
    }

    // Taps the claim button at its centre through the pointer.
    void TapClaim() {
        const engine::GameObject* claim = root().Find(kClaimPath);
        ASSERT_NE(claim, nullptr);
        ASSERT_TRUE(claim->activeInHierarchy());
        Tap(claim->transform().WorldCenter());
    }

    // Config reads this through a reference, so a case can change it after the scene is built
    // without installing the double again.
    bool ratingAllowed = false;
    GainGoldUI* dialog = nullptr;
    std::vector<std::string> calls;

  private:
    // The rating dialog and the trail (screens), the interstitial and the hand guide, noted in
    // call order.
    struct Doubles {
        struct Config final : RemoteConfig::Null {
            const bool& allowed;
            explicit Config(const bool& a) : allowed(a) {}
            bool shouldShowEvaluateDialog() override { return allowed; }
        };
        struct Noted final : Screens {
            std::vector<std::string>& calls;
            explicit Noted(std::vector<std::string>& c) : calls(c) {}
            bool Open(std::string_view id, const ScreenArgs& /*args*/) override {
                // A screen other than these two is noted under its own id, so an unexpected one
                // also makes the comparison fail.
                calls.push_back(id == ScreenId::EvaluateDialog ? "rating"
                                : id == ScreenId::TrailEffect  ? "trail"
                                                               : std::string(id));
                return true;
            }
        };
        struct Inter final : Ads::Null {
            std::vector<std::string>& calls;
            explicit Inter(std::vector<std::string>& c) : calls(c) {}
            void TryShowInterAfterCashGain(std::function<void()> onClose) override {
                calls.emplace_back("interstitial");
                // Runs the callback at once, as if the advertisement closed immediately, so that
                // whatever waits for the closing is noted within the same tap.
                if (onClose) {
                    onClose();
                }
            }
        };
        struct Hand final : Tutorial::Null {
            std::vector<std::string>& calls;
            explicit Hand(std::vector<std::string>& c) : calls(c) {}
            void ShowHollowHand(std::string_view name) override {
                calls.push_back("hand " + std::string(name));
            }
        };
        explicit Doubles(GainGoldClaim& test)
            : config(test.ratingAllowed), screens(test.calls), ads(test.calls), hand(test.calls) {}
        // The doubles are declared above their handles: members are built in this order and
        // destroyed in reverse, so each double exists before Install takes it and outlives its
        // handle.
        Config config;
        Noted screens;
        Inter ads;
        Hand hand;
        ServiceHandle<RemoteConfig> configInstalled = Install<RemoteConfig>(config);
        ServiceHandle<Screens> screensInstalled = Install<Screens>(screens);
        ServiceHandle<Ads> adsInstalled = Install<Ads>(ads);
        ServiceHandle<Tutorial> handInstalled = Install<Tutorial>(hand);
    };
    std::optional<Doubles> doubles_;
};

TEST_F(GainGoldClaim, TappingClaimClosesAndAsksForTheRatingInterstitialOrGuide) {
    // One reading serves all the marks: 86,400 seconds before it is exactly one day and asks
    // again, 86,399 is a second short and does not.
    const std::int64_t nowSeconds = engine::Clock::Instance().NowUtcSeconds();
    struct Case {
        const char* name;
        bool ratingAllowed;
        std::int32_t discover;
        std::int32_t starLevels;  // −1: absent
        std::string timeMark;     // "-": absent
        std::vector<std::string> calls;
    };
    // With rating allowed, discover 3 still leads to the interstitial while 4 leads to the rating.
    // An empty list means that the claim asks for nothing, though the dialog must still close and
    // its key must still be set.
    const Case cases[] = {
        {"no rating, early player", false, 2, -1, "-", {"interstitial", "trail", "hand CashOut"}},
        {"no rating, later player", false, 3, -1, "-", {"interstitial", "trail"}},
        {"rating allowed but discovery too low", true, 3, -1, "-", {"interstitial", "trail"}},
        {"never rated", true, 4, -1, "-", {"rating", "trail"}},
        {"rated five stars", true, 4, 1, "-", {"interstitial"}},
        {"asked less than a day ago",
         true,
         5,
         3,
         std::to_string(nowSeconds - 86'399),
         {"interstitial"}},
        {"asked a day ago", true, 5, 3, std::to_string(nowSeconds - 86'400), {"rating", "trail"}},
        // The later button stores a blank followed by the seconds.
        {"stored mark, asked less than a day ago",
         true,
         5,
         0,
         " " + std::to_string(nowSeconds - 86'399),
         {"interstitial"}},
        {"stored mark, asked a day ago",
         true,
         5,
         0,
         " " + std::to_string(nowSeconds - 86'400),
         {"rating", "trail"}},
        {"blank only", true, 5, 3, " ", {}},
        {"unreadable mark", true, 5, 3, "yesterday", {}},
    };
    engine::PrefStore& store = engine::Prefs();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        calls.clear();
        // The store outlives a case, so keys left by the previous one would otherwise decide this
        // one.
        store.DeleteKey("starLevels");
        store.DeleteKey("timeMark");
        store.DeleteKey("kHasShownGainGoldDialogBefore");
        // Zero is a stored value in two of the cases and differs from an absent key, which is why
        // −1 marks absence.
        if (c.starLevels >= 0) {
            store.SetInt("starLevels", c.starLevels);
        }
        if (c.timeMark != "-") {
            store.SetString("timeMark", c.timeMark);
        }
        ratingAllowed = c.ratingAllowed;
        record().discover = c.discover;
        dialog->OpenGainGoldUI(1.0f);
        Frames(1);
        TapClaim();
        EXPECT_EQ(calls, c.calls);
        EXPECT_FALSE(dialog->gameObject().activeSelf());
        EXPECT_EQ(store.GetInt("kHasShownGainGoldDialogBefore"), 1);
        // The rating dialog's keys are read, never created.
        EXPECT_EQ(store.HasKey("timeMark"), c.timeMark != "-");
    }
}

}  // namespace
}  // namespace wumble::testing
