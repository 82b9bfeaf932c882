#pragma once

#include <cstdint>
#include <string_view>

#include "engine/scene/component.hpp"
#include "engine/ui/weak_ref.hpp"
#include "game/core/persistent_singleton.hpp"
#include "game/ui/base_common_dialog.hpp"

namespace wumble {

// One persistent object that holds the shared screens and opens each of them, so that features,
// notifications and the tutorial open a screen without knowing where it lives. The scene sets the
// references; a screen that a later issue builds opens through UISeams::Screens when installed,
// else the router shows the referenced object. A second RouterManager destroys itself.
class RouterManager : public PersistentSingleton<RouterManager> {
  public:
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
