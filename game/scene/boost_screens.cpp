/*
 * Builds the boost controls of the main scene: the double-income button, the running-boost icons,
 * auto merge, the TV, the idle fingers and the dialogs. BuildBoosts is the entry and its order
 * matters, since the BuffManager must exist before the controls that hand it their texts, and the
 * two boost panels before the TV that points to them. RegisterBoostScreens belongs after it: it
 * finds three of the dialogs by name and gives the router callbacks that show them. The dialogs
 * start hidden, and their components get references to the parts that change.
 */
#include "game/scene/boost_screens.hpp"

#include <string>

#include "engine/scene/game_object.hpp"
#include "engine/ui/graphic.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/board/auto_merge.hpp"
#include "game/economy/boost_panels.hpp"
#include "game/economy/buff_manager.hpp"
#include "game/economy/double_income.hpp"
#include "game/economy/double_reward_ui.hpp"
#include "game/economy/tv_ad.hpp"
#include "game/scene/scene_looks.hpp"
#include "game/scene/scene_settings.hpp"
#include "game/services/screens.hpp"
#include "game/ui/router_manager.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble::scene {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

constexpr Color kTimeInk = Color::Hex(0xffe066);

// The double-income control in the top bar: the "x2" tip while double income is off, its
// remaining time while it runs; a tap opens the double-income dialog.
void BuildDoubleIncomeControl(GameObject& root, BuffManager& boosts) {
    // The top bar has to be on the root already, because the result of Find is dereferenced
    // directly.
    GameObject& bar = *root.Find("TopBar");
    GameObject& open = ui::AddPanel(bar, "OpenDoubleInCome", {1, 0}, kDoubleIncomeControl,
                                    {180, 48}, sprites::kButtonOrange, kFrameLook);
    // Opens by screen id through the router, as the dialog itself is built later than this
    // control. The tap has no use for the result, hence the cast to void.
    ui::AddButton(open, [] { (void)RouterManager::Open(RouterManager::ScreenIds::DoubleIncome); });
    GameObject& tip = ui::Fill(open, "doubleTip");
    ui::AddLabel(tip, "x2 Income", Fixed(26));
    GameObject& time = ui::Fill(open, "doubleTimeText");
    // The time covers the same area as the tip. It starts as an empty text, so just the tip is
    // seen although both objects are active.
    boosts.doubleTimeText = &ui::AddText(time, {}, Bold(28, engine::TextAnchor::MiddleCenter));
    boosts.doubleTip = &tip;
}

// A small icon under the top bar that shows while its boost runs, with the time left.
void BuildBoostIcon(GameObject& root, std::string name, std::string timeName,
                    std::string_view sprite, Vec2 at, std::string label, engine::WeakObject& icon,
                    engine::WeakRef<engine::Text>& time) {
    GameObject& object = ui::AddPanel(root, std::move(name), {0.5f, 0}, at, {170, 52}, sprite,
                                      {.sliced = true, .hits = false});
    // Label and time share the 170 wide icon: the label covers 5 to 95 from the left, the time 92
    // to 168. A longer label has no room to grow without running into the time.
    GameObject& caption = object.CreateChild("Label", {0, 0.5f}, {50, 0}, {90, 44});
    ui::AddLabel(caption, std::move(label), Fixed(22));
    GameObject& text = object.CreateChild(std::move(timeName), {1, 0.5f}, {-40, 0}, {76, 44});
    time = &ui::AddText(text, {}, Bold(24, engine::TextAnchor::MiddleCenter, kTimeInk));
    // The manager gets the icon object and its text separately: one to show or hide the whole
    // icon, the other to write the time left.
    icon = &object;
    object.SetActive(false);
}

// The AutoMerge component sits on a holder that stays active, and only the bubble and the dialog
// below it are hidden. The work is split: BuffManager receives the button and its time text,
// AutoMerge receives the bubble, the dialog, the free button and the cooldown text, and also
// handles the taps.
void BuildAutoMerge(GameObject& root, BuffManager& boosts) {
    GameObject& holder = ui::Fill(root, "AutoMerge");
    auto& merge = holder.AddComponent<AutoMerge>();

    GameObject& icon = ui::AddPanel(holder, "autoMergeButton", {1, 1}, kAutoMergeButton, {130, 130},
                                    sprites::kButtonBlue, kFrameLook);
    ui::AddPanel(icon, "Icon", {0.5f, 0.5f}, {0, -14}, {84, 84}, sprites::kAutoMerge, kDecoration);
    ui::AddLabel(icon.CreateChild("Label", {0.5f, 1}, {0, -24}, {124, 40}), "Auto merge",
                 Fixed(22));
    auto& iconButton =
        ui::AddButton<&AutoMerge::OnButtonClick>(icon, merge, icon.GetComponent<engine::Image>());
    iconButton.greyWhenDisabled(true);
    GameObject& left = icon.CreateChild("autoMergeTimeText", {0.5f, 0}, {0, -22}, {120, 40});
    boosts.autoMergeTimeText =
        &ui::AddText(left, {}, Bold(28, engine::TextAnchor::MiddleCenter, kTimeInk));
    // Hides the text's object, not the text component, so whoever shows the time has to activate
    // the object again as well as write the text.
    left.SetActive(false);
    boosts.autoMergeButton = &iconButton;

    // Placed relative to the button, so it follows when kAutoMergeButton changes. The bubble's
    // centre is 100 above the button's: the button reaches 65 up, the 60 high bubble reaches 30
    // down, and 5 remain between them.
    GameObject& bubble = ui::AddPanel(holder, "autoMergeBubble", {1, 1},
                                      {kAutoMergeButton.x - 40, kAutoMergeButton.y - 100},
                                      {200, 60}, sprites::kPanel, kFrameDecoration);
    ui::AddLabel(ui::Fill(bubble, "Text"), "Let it merge!", Ink(24, ui::kBodyInk));
    bubble.SetActive(false);

    GameObject& dialog = ui::Fill(holder, "autoMergeDialog");
    GameObject& frame = DialogFrame(dialog, "Auto merge", {560, 520});
    GameObject& body = frame.CreateChild("Body", {0.5f, 0}, {0, 150}, {480, 90});
    ui::AddLabel(body, "Equal creatures merge by themselves while it runs.", Ink(28, ui::kBodyInk));
    GameObject& free = DialogButton(frame, "btn_autoMergeFree", sprites::kButtonGreen, "Free 20s",
                                    {0, 40}, {300, 86});
    auto& freeButton = ui::AddButton<&AutoMerge::OnConfirmFreeBtnClicked>(
        free, merge, free.GetComponent<engine::Image>());
    freeButton.greyWhenDisabled(true);
    // A child of the free button, so it moves and hides with it. It hangs 4 to 40 below the
    // button's lower edge, which fits the gap of 44 between this button and the next: their
    // centres are 130 apart and each is 86 high.
    GameObject& cooldown =
        free.CreateChild("text_freeMergeCooldown", {0.5f, 1}, {0, 22}, {200, 36});
    merge.text_freeMergeCooldown = &ui::AddText(cooldown, {}, Ink(26, ui::kBodyInk));
    GameObject& video = DialogButton(frame, "ConfirmBtn", sprites::kButtonOrange, "Watch: 180s",
                                     {0, 170}, {300, 86});
    ui::AddButton<&AutoMerge::OnConfirmBtnClicked>(video, merge,
                                                   video.GetComponent<engine::Image>());
    // Counted from the frame's middle, 250 and -230 put the centre of the button 30 inside the
    // right and top edges of the 560 by 520 frame, so a change of the frame's size has to be
    // followed here.
    GameObject& close = DialogButton(frame, "CloseBtn", sprites::kClose, "", {250, -230}, {64, 64});
    ui::AddButton<&AutoMerge::OnCloseBtnClicked>(close, merge, close.GetComponent<engine::Image>());
    dialog.SetActive(false);

    merge.autoMergeBubble = &bubble;
    merge.autoMergeDialog = &dialog;
    merge.btn_autoMergeFree = &freeButton;
}

// A boost panel named after its component: the time left or the boost's duration, and OK.
template <class Panel>
Panel& BuildBoostPanel(GameObject& root, std::string name, std::string_view title,
                       std::string lasts) {
    // The name is more than a label: RegisterBoostScreens finds the faster-box panel by it, so the
    // text passed in BuildBoosts and the one searched for there must match.
    GameObject& object = ui::Fill(root, std::move(name));
    auto& panel = object.AddComponent<Panel>();
    GameObject& frame = DialogFrame(object, title, {520, 400});
    GameObject& countDown =
        frame.CreateChild("countDownTimeGameObject", {0.5f, 0.5f}, {0, 0}, {460, 100});
    ui::AddLabel(countDown.CreateChild("Label", {0.5f, 0}, {0, 20}, {440, 40}), "Time left",
                 Ink(28, ui::kBodyInk));
    GameObject& remain = countDown.CreateChild("RemainTimeText", {0.5f, 1}, {0, -30}, {300, 50});
    panel.RemainTimeText = &ui::AddText(remain, "00:00:00", Ink(40, ui::kTitleInk));
    // Occupies the same place as the countdown group. Both are left active here, and the panel
    // gets references to both so that it can show the one that fits.
    GameObject& lastTime =
        frame.CreateChild("lastTimeGameObject", {0.5f, 0.5f}, {0, 0}, {460, 100});
    ui::AddLabel(ui::Fill(lastTime, "Text"), std::move(lasts), Ink(30, ui::kBodyInk));
    GameObject& close =
        DialogButton(frame, "Hide", sprites::kButtonGreen, "OK", {0, 120}, {220, 80});
    // Hide is a member of the base BoostPanel, so the panel is passed as its base to match the
    // handler's class; this lets one template serve both panel types.
    ui::AddButton<&BoostPanel::Hide>(close, static_cast<BoostPanel&>(panel),
                                     close.GetComponent<engine::Image>());
    panel.countDownTimeGameObject = &countDown;
    panel.lastTimeGameObject = &lastTime;
    // Hides the component's own object, so showing the panel means activating this object.
    object.SetActive(false);
    return panel;
}

void BuildTv(GameObject& root, FasterBox& faster, BetterBox& better) {
    GameObject& holder = root.CreateChild("TvAd", {0, 0}, kTvPosition, {120, 120});
    auto& tv = holder.AddComponent<TvAd>();
    GameObject& icon =
        ui::AddPanel(holder, "tvIcon", {0.5f, 0.5f}, {0, 0}, {100, 100}, sprites::kTv);
    ui::AddButton<&TvAd::OnTVClick>(icon, tv, icon.GetComponent<engine::Image>());
    GameObject& bubble = ui::AddPanel(holder, "tvbubble", {0.5f, 1}, {60, 30}, {200, 60},
                                      sprites::kPanel, kFrameLook);
    ui::AddLabel(ui::Fill(bubble, "Text"), "Free boost!", Ink(24, ui::kBodyInk));
    // The icon and the bubble have separate handlers on the same TvAd, so a tap on either reaches
    // the component by its own method.
    ui::AddButton<&TvAd::OnBubbleClick>(bubble, tv, bubble.GetComponent<engine::Image>());
    bubble.SetActive(false);
    tv.tvIcon = &icon;
    tv.tvbubble = &bubble;
    // The faster-box panel goes by different names: it is `crazyBox` for the TV and the
    // CrazyModeTip screen for the router, but there is a single panel object behind them.
    tv.crazyBox = &faster;
    tv.betterBox = &better;
}

void BuildDoubleIncome(GameObject& root) {
    GameObject& object = ui::Fill(root, "DoubleIncome");
    auto& dialog = object.AddComponent<DoubleIncome>();
    GameObject& frame = DialogFrame(object, "Double Income", {560, 480});
    GameObject& two = frame.CreateChild("give2HText", {0.5f, 0}, {0, 150}, {480, 80});
    ui::AddLabel(two, "Watch a video: double income for 2 hours.", Ink(28, ui::kBodyInk));
    GameObject& four = frame.CreateChild("give4HText", {0.5f, 0}, {0, 150}, {480, 80});
    ui::AddLabel(four, "Watch a video: 4 more hours of double income.", Ink(28, ui::kBodyInk));
    // Both offers stand in the same place, so the second starts hidden; the dialog holds both and
    // can swap them.
    four.SetActive(false);
    GameObject& remain = frame.CreateChild("RemainTimeText", {0.5f, 0.5f}, {0, 20}, {300, 50});
    dialog.RemainTimeText = &ui::AddText(remain, "00:00:00", Ink(40, ui::kTitleInk));
    GameObject& video =
        DialogButton(frame, "VideoAddTime", sprites::kButtonOrange, "Watch", {0, 140}, {260, 90});
    ui::AddButton<&DoubleIncome::OnVideoAddTimeClick>(video, dialog,
                                                      video.GetComponent<engine::Image>());
    GameObject& close = DialogButton(frame, "Hide", sprites::kClose, "", {250, -210}, {64, 64});
    ui::AddButton<&DoubleIncome::Hide>(close, dialog, close.GetComponent<engine::Image>());
    dialog.give2HText = &two;
    dialog.give4HText = &four;
    object.SetActive(false);
}

void BuildDoubleReward(GameObject& root) {
    GameObject& object = ui::Fill(root, "DoubleRewardUI");
    auto& dialog = object.AddComponent<DoubleRewardUI>();
    GameObject& frame = DialogFrame(object, "Double Reward", {560, 480});
    // Left empty here, because the amount is known only when the router's callback calls Open with
    // it.
    GameObject& coins = frame.CreateChild("coinText", {0.5f, 0}, {0, 160}, {480, 60});
    dialog.coinText = &ui::AddText(coins, {}, Ink(44, ui::kTitleInk));
    GameObject& video = DialogButton(frame, "DoubleReward", sprites::kButtonOrange, "Watch: x2",
                                     {0, 60}, {280, 90});
    ui::AddButton<&DoubleRewardUI::DoubleReward>(video, dialog,
                                                 video.GetComponent<engine::Image>());
    GameObject& take =
        DialogButton(frame, "getBtn", sprites::kButtonGrey, "Take", {0, 170}, {220, 70});
    ui::AddButton<&DoubleRewardUI::Close>(take, dialog, take.GetComponent<engine::Image>());
    // The button that takes the reward without a video starts hidden, so the dialog first offers
    // the video alone. DoubleRewardUI gets the reference to bring it up.
    take.SetActive(false);
    dialog.getBtn = &take;
    object.SetActive(false);
}

void BuildIdleHints(GameObject& root) {
    GameObject& holder = root.CreateChild("AFKTips", {0, 0}, {0, 0}, {0, 0});
    auto& tips = holder.AddComponent<AFKTips>();
    // Each finger's tip (its top centre) is the point it shows.
    GameObject& camera = ui::AddPanel(holder, "cameraFinger", {0, 0}, {0, 0}, {54, 72},
                                      sprites::kFinger, kDecoration);
    GameObject& overlay = ui::AddPanel(holder, "overlayFinger", {0, 0}, {0, 0}, {72, 96},
                                       sprites::kFinger, kDecoration);
    // With the pivot at the top centre, a position given to a finger is where its tip lands: the
    // 72 high finger then hangs below that point. With a centred pivot the tip would be 36 too
    // high.
    camera.transform().pivot({0.5f, 0});
    overlay.transform().pivot({0.5f, 0});
    camera.SetActive(false);
    overlay.SetActive(false);
    tips.cameraFinger = &camera;
    tips.overlayFinger = &overlay;
    // Looked up once, here, so the box button has to be on the root before the hints are built.
    tips.boxPosition = root.Find(kBoxButton);
}

// Finds a named object under `home` and wraps its component of type T. A missing object gives an
// empty reference instead of an error, so the matching screen is still registered but opening it
// does nothing.
template <class T>
engine::WeakRef<T> Part(engine::GameObject& home, std::string_view name) {
    engine::GameObject* object = home.Find(name);
    return engine::WeakRef<T>(object != nullptr ? object->GetComponent<T>() : nullptr);
}

}  // namespace

std::vector<ScreenRegistration> RegisterBoostScreens(GameObject& home) {
    std::vector<ScreenRegistration> screens;
    const auto income = Part<DoubleIncome>(home, "DoubleIncome");
    screens.push_back(RouterManager::RegisterScreen(
        std::string(RouterManager::ScreenIds::DoubleIncome), [income](const ScreenArgs&) {
            if (DoubleIncome* dialog = income.get()) {
                dialog->Show();
            }
        }));
    const auto reward = Part<DoubleRewardUI>(home, "DoubleRewardUI");
    // The one screen here that uses its arguments: the amount and kind given to the router are
    // passed on to the dialog.
    screens.push_back(RouterManager::RegisterScreen(
        std::string(RouterManager::ScreenIds::DoubleRewardUI), [reward](const ScreenArgs& args) {
            if (DoubleRewardUI* dialog = reward.get()) {
                dialog->Open(args.amount, args.kind);
            }
        }));
    // Only the faster-box panel gets a screen. The better-box panel has none here and is reached
    // through the pointer that BuildTv gives to the TV.
    const auto faster = Part<FasterBox>(home, "FasterBox");
    screens.push_back(RouterManager::RegisterScreen(
        std::string(RouterManager::ScreenIds::CrazyModeTip), [faster](const ScreenArgs&) {
            if (FasterBox* panel = faster.get()) {
                panel->Show(false, false);
            }
        }));
    return screens;
}

void BuildBoosts(GameObject& root) {
    // An object without size or picture that exists just to carry the BuffManager. It comes first
    // because the next four calls store their texts, icons and button in it.
    GameObject& managerObject = root.CreateChild("BuffManager", {0, 0}, {0, 0}, {0, 0});
    auto& boosts = managerObject.AddComponent<BuffManager>();
    BuildDoubleIncomeControl(root, boosts);
    BuildBoostIcon(root, "betterBoxIcon", "betterBoxTimeText", sprites::kButtonBlue, kBetterBoxIcon,
                   "Gifts", boosts.betterBoxIcon, boosts.betterBoxTimeText);
    BuildBoostIcon(root, "fasterBoxIcon", "fasterBoxTimeText", sprites::kButtonGreen,
                   kFasterBoxIcon, "Fast", boosts.fasterBoxIcon, boosts.fasterBoxTimeText);
    BuildAutoMerge(root, boosts);
    // The reference is kept because BuildTv below needs the panel itself, not its name.
    auto& faster = BuildBoostPanel<FasterBox>(root, "FasterBox", "Faster boxes",
                                              "Boxes come every 5 seconds.");
    auto& better =
        BuildBoostPanel<BetterBox>(root, "BetterBox", "Better boxes", "More gift boxes arrive.");
    BuildTv(root, faster, better);
    BuildIdleHints(root);
    // The two dialogs are built last so that they are drawn over the icons, the TV and the idle
    // fingers. A new control meant to lie under them belongs above this line.
    BuildDoubleIncome(root);
    BuildDoubleReward(root);
}

}  // namespace wumble::scene
