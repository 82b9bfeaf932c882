#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "engine/scene/component.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/persistent_singleton.hpp"
#include "game/services/screens.hpp"
#include "game/ui/base_common_dialog.hpp"

namespace wumble {

// Opens the screen registered under its id with the arguments it was asked with.
using ScreenOpener = std::function<void(const ScreenArgs& args)>;

// One screen's place in the router's registry, held by the screen's owner: while it lives the
// screen opens under its id. A later registration of the same id covers an earlier one until it
// ends. Move-only.
class [[nodiscard]] ScreenRegistration {
  public:
    ScreenRegistration() = default;
    ScreenRegistration(const ScreenRegistration&) = delete;
    ScreenRegistration& operator=(const ScreenRegistration&) = delete;
    ScreenRegistration(ScreenRegistration&& other) noexcept;
    ScreenRegistration& operator=(ScreenRegistration&& other) noexcept;
    ~ScreenRegistration();
    void End();

  private:
    friend class RouterManager;
    explicit ScreenRegistration(std::uint64_t key) : key_(key) {}
    std::uint64_t key_ = 0;
};

// One persistent object that holds the shared screens and opens each of them, so that features,
// notifications and the tutorial open a screen without knowing where it lives. Screens register
// themselves by id (RegisterScreen); the Open…/Show… operations open their id, and a screen
// that no one registered falls back to the object the scene referenced, shown. The registry is
// the process's, so a screen opens by id also while no router object exists (the no-slot tip).
// A second RouterManager destroys itself.
class RouterManager : public PersistentSingleton<RouterManager> {
  public:
    // The ids of the screens behind the Open…/Show… names.
    struct ScreenIds {
        static constexpr std::string_view Task = "TaskUI";
        static constexpr std::string_view Achievement = "AchievementUI";
        static constexpr std::string_view CrazyModeTip = "CrazyModeTip";
        static constexpr std::string_view DebugUI = "DebugUI";
        static constexpr std::string_view PrizeCenter = "PrizeCenter";
        static constexpr std::string_view PuzzleOrRaffleDialog = "PuzzleOrRaffleDialog";
        static constexpr std::string_view RewardPuzzleDialog = "RewardPuzzleDialog";
        static constexpr std::string_view DoubleRewardUI = "DoubleRewardUI";
        static constexpr std::string_view ABTestDialog = "ABTestDialog";
        static constexpr std::string_view DoubleIncome = "DoubleIncome";
    };

    // Registers `opener` under `id` while the answer lives.
    static ScreenRegistration RegisterScreen(std::string id, ScreenOpener opener);
    // Opens the screen registered under `id`; false when none is.
    static bool Open(std::string_view id, const ScreenArgs& args = {});
    [[nodiscard]] static bool HasScreen(std::string_view id);

    engine::WeakObject overlayer;
    engine::WeakObject dialoglayer;
    engine::WeakObject loadingDialog;
    engine::WeakObject eggDialog;
    engine::WeakObject luckyMoneyDialog;
    engine::WeakObject doubleIncome;
    engine::WeakObject autoMerge;
    engine::WeakObject autoMergeNew;
    engine::WeakObject achievementUI;
    engine::WeakObject taskUI;
    engine::WeakObject checkGuide;
    engine::WeakRef<BaseCommonDialog> getDrawCountDialog;
    engine::WeakRef<BaseCommonDialog> ABTestDialog;
    engine::WeakObject crazyBox;
    engine::WeakObject puzzleOrFreeRaffleTicketUI;
    engine::WeakObject rewardPuzzleUI;
    engine::WeakObject doubleRewardUI;
    engine::WeakObject debugUI;

    void OpenEggDialog();
    // The flag is not used.
    void CloseEggDialog(bool showNagaIcon);
    // Records "Velmora_redenvelope_click" by name only.
    void OpenLuckyMoneyDailog();
    void CloseLuckyMoneyDialog();
    void OpenTask();
    void OpenDoubleInCome();
    void OpenAchi();
    // Records "Velmora_AutoMerge_Dialog_Show" by name only; the new look when IsNewAutoMergeUI.
    void OpenAutoMerge();
    // Both do nothing.
    void ShowDailyCheckGuide() {}
    void ShowCrazyModeStart() {}
    void ShowGetDrawCountDialog();
    void ShowABTestDialog();
    void ShowCrazyModeTip();
    // See NoSlotTip.
    void ShowNoSlotTip() { NoSlotTip(); }
    void ShowDebugUI();
    void OpenZeroMoneyUrl();
    void OpenAmazonSignUrl(std::string_view source);
    void OpenFortuneDogUrl();
    // Records "prize_center_click".
    void openPrizeCenter();
    void openPuzzleOrRaffleDialog(std::int32_t type);
    void openRewardPuzzleDialog(std::int32_t puzzle);
    void ShowDoubleRewardUI(std::int64_t coin, std::int32_t source);
    // Opens "mailto:" + email + "?subject=" + subject + "&body=" + body with the system.
    void JumpToMail(std::string_view email, std::string_view subject, std::string_view body);

    // The no-slot tip, also when no router exists: with the no-slot tip type 3, at most 24 enabled
    // slots and a slot that can be unlocked by video, raises "Merge::GridUpgradeClick" with that
    // slot's index (sender: the router, when one exists); otherwise (also when no such slot
    // exists) the short notice "There aren't enough kenny." titled "I'm sorry, master.", not
    // positive.
    static void NoSlotTip();
};

}  // namespace wumble
