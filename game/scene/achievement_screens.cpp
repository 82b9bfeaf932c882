/*
 * Builds the achievement page, the quest panel, the quest tips and the button that opens the page,
 * as object trees whose components receive references to their parts. The page and panel must be
 * built before RegisterAchievementScreens runs, because it looks them up by name once and hands
 * the router callbacks holding what it found. Cards are not built with the page: BuildCard is
 * registered as a scene template, and the page holds the template's name and height. The home
 * button takes another path and asks AchievementUI::instance at the moment of the tap.
 */
#include "game/scene/achievement_screens.hpp"

#include <string>
#include <vector>

#include "engine/render/color.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/scene/scene_looks.hpp"
#include "game/scene/scene_settings.hpp"
#include "game/scene/task_screens.hpp"
#include "game/tasks/achievement_ui.hpp"
#include "game/tasks/quest_ui.hpp"
#include "game/tasks/red_dot_item.hpp"
#include "game/tasks/task_ui.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble::scene {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// These ids serve as router screen ids and as object names: the builders name their root objects
// with them and RegisterAchievementScreens searches for the same text, so both sides have to use
// these constants.
constexpr std::string_view kScreenId = RouterManager::ScreenIds::Achievement;
constexpr std::string_view kQuestScreenId = TaskUI::kQuestScreenId;

// The achievement page's frame, its list and the cards.
constexpr Vec2 kPageFrameSize{660.0f, 1040.0f};
// The width is also the width of a card, so changing it resizes the cards with the list.
constexpr Vec2 kPageListSize{620.0f, 880.0f};
// Used for the card itself, for the scroll list and for the page's itemHeight; the three have to
// agree or cards would overlap or leave gaps. With the spacing of 10 a card takes 200, so the 880
// high list shows a little over four.
constexpr float kCardHeight = 190.0f;
constexpr float kCardSpacing = 10.0f;
constexpr float kStarSize = 26.0f;
constexpr Vec2 kProgressBarSize{300.0f, 30.0f};

constexpr Color kBarBack = Color::Hex(0x8a6a4a);
constexpr Color kBarFill = Color::Hex(0x7bd44a);

// A progress bar: a dark back and a fill from the left (its `Fill` image), with the count over it.
void ProgressBar(GameObject& parent, Vec2 anchor, Vec2 position, Vec2 size,
                 engine::WeakRef<engine::Image>& fill, engine::WeakRef<engine::Text>& count) {
    GameObject& back = ui::AddPanel(parent, "progressBar", anchor, position, size, sprites::kPanel,
                                    {.color = kBarBack, .sliced = true, .hits = false});
    engine::Image& bar = ui::AddImage(ui::Fill(back, "progressFill", {-6, -6}), sprites::kPanel,
                                      {.color = kBarFill, .hits = false});
    // A filled image is drawn up to its fillAmount, so the component that gets `fill` moves the
    // bar by setting a fraction and never resizes anything.
    bar.type(engine::Image::Type::Filled);
    bar.fillMethod(engine::FillMethod::Horizontal);
    bar.fillOrigin(engine::FillOrigin::Left);
    bar.fillAmount(0.0f);
    fill = &bar;
    // Created after the fill, since later objects are drawn over earlier ones and the count must
    // stay readable on a full bar.
    count = &ui::AddText(ui::Fill(back, "progressText"), "", Bold(22));
}

// A claim button of a card: a picture, an icon and its text, clickable only when the tier can be
// claimed.
engine::Button& ClaimButton(GameObject& card, AchievementItem& item, std::string name,
                            std::string_view sprite, std::string_view icon, std::string textName,
                            engine::WeakRef<engine::Text>& text) {
    GameObject& face =
        ui::AddPanel(card, std::move(name), {1, 0.5f}, {-100, 10}, {170, 84}, sprite, kFrameLook);
    // Both claim buttons of a card are made here, so both lead to the same OnClick of the card's
    // item.
    auto& button =
        ui::AddButton<&AchievementItem::OnClick>(face, item, face.GetComponent<engine::Image>());
    button.greyWhenDisabled(true);
    // Not clickable until a card says so: a card without a coin tier keeps this state.
    button.interactable(false);
    // With an icon the text moves right and gets narrower. On the 170 wide face the icon covers 12
    // to 52 from the left, and the text, 112 wide and centred at 85 + 22 = 107, covers 51 to 163.
    // Without an icon the text is centred and 160 wide.
    float textX = 0.0f;
    if (!icon.empty()) {
        ui::AddPanel(face, "Icon", {0, 0.5f}, {32, 0}, {40, 40}, icon, kDecoration);
        textX = 22.0f;
    }
    text = &ui::AddText(face.CreateChild(std::move(textName), {0.5f, 0.5f}, {textX, 0},
                                         {icon.empty() ? 160.0f : 112.0f, 60}),
                        "", Fixed(26));
    return button;
}

// Turns an object into one card and hands each changing part to its AchievementItem. Texts, bar
// and stars start blank or at zero here; the item holds the references needed to fill them for a
// given achievement.
void BuildCard(GameObject& card) {
    card.name(std::string(kAchievementItemTemplate));
    card.transform().size({kPageListSize.x, kCardHeight});
    ui::AddImage(card, sprites::kPanel, {.color = Color::Hex(0xfff4dc), .sliced = true});
    auto& item = card.AddComponent<AchievementItem>();

    GameObject& icon = ui::AddPanel(card, "icon", {0, 0.5f}, {75, -10}, {110, 110},
                                    sprites::kLevelBadge, kDecoration);
    item.icon = &icon;
    item.iconText = &ui::AddText(ui::Fill(icon, "iconText"), "0", Bold(44));
    GameObject& video = ui::AddPanel(card, "videoIcon", {0, 0.5f}, {75, -10}, {100, 100},
                                     sprites::kVideoPlay, kDecoration);
    item.videoIcon = &video;
    // The video icon shares its centre with `icon`, so it starts hidden to keep the two pictures
    // from covering each other.
    video.SetActive(false);

    GameObject& title = card.CreateChild("titleText", {0, 0.5f}, {300, -50}, {300, 50});
    item.titleText = &ui::AddText(title, "", Ink(28, ui::kTitleInk));
    ProgressBar(card, {0, 0.5f}, {300, 5}, kProgressBarSize, item.progressFill, item.progressText);

    GameObject& stars = card.CreateChild("starGroup", {0, 0.5f}, {300, 55},
                                         {kStarSize * AchievementItem::kStarCount, kStarSize});
    item.starGroup = &stars;
    for (std::size_t i = 0; i < AchievementItem::kStarCount; ++i) {
        // Centres star i in its own cell of 26: the first three stand at 13, 39 and 65 from the
        // group's left edge. Each star is 24 wide, which leaves a gap of 2, and the group's width
        // is exactly the sum of the cells.
        const float x = (static_cast<float>(i) + 0.5f) * kStarSize;
        GameObject& star =
            ui::AddPanel(stars, "star" + std::to_string(i), {0, 0.5f}, {x, 0},
                         {kStarSize - 2, kStarSize - 2}, sprites::kStar, kDecoration);
        // All stars start hidden, so a card shows none until its item turns some on.
        star.SetActive(false);
        item.stars[i] = &star;
    }

    item.rewardBtn = &ClaimButton(card, item, "rewardBtn", sprites::kButtonOrange, sprites::kCoin,
                                  "rewardText", item.rewardText);
    item.rewardADBtn = &ClaimButton(card, item, "rewardADBtn", sprites::kButtonGreen, "",
                                    "rewardADText", item.rewardADText);
    // Both claim buttons have the same place and size. This one starts hidden so that it does not
    // cover the coin button and take its taps.
    item.rewardADBtn->gameObject().SetActive(false);
}

// The component sits on the outer object while only the inner panel is hidden, so the page's own
// object stays active when the page is closed. Code that opens or closes the page should switch
// `panel`, not the object.
void BuildPage(GameObject& root) {
    GameObject& object = ui::Fill(root, std::string(kScreenId));
    auto& page = object.AddComponent<AchievementUI>();
    GameObject& panel = ui::Fill(object, "panel");
    ui::AddDim(panel, 0.55f);
    GameObject& frame = ui::AddPanel(panel, "Frame", {0.5f, 0.5f}, {0, 20}, kPageFrameSize,
                                     sprites::kPanel, kFrameLook);
    GameObject& title = frame.CreateChild("Title", {0.5f, 0}, {0, 60}, {500, 60});
    ui::AddLabel(title, "Achievements", Ink(44, ui::kTitleInk));
    GameObject& close =
        ui::AddPanel(frame, "Close", {1, 0}, {-46, 46}, {64, 64}, sprites::kClose, kFrameLook);
    ui::AddButton<&AchievementUI::OnClose>(close, page, close.GetComponent<engine::Image>());
    // The list hangs from the frame's bottom edge: its centre is 880 / 2 + 30 = 470 above it,
    // which leaves 30 free below. Its top then lies 910 above the bottom of the 1040 high frame,
    // so 130 remain for the title and the close button.
    ui::ScrollList& list = ui::AddScrollList(
        frame, "list", {0.5f, 1}, {0, -kPageListSize.y * 0.5f - 30}, kPageListSize,
        std::string(kAchievementItemTemplate), kCardHeight, kCardSpacing, {});
    // Clips the cards to the list's rectangle; without it, cards scrolled past the edge would be
    // drawn over the title and the frame.
    list.gameObject().AddComponent<engine::RectMask>();
    page.panel = &panel;
    page.content = list.content.get();
    page.scrollRect = list.scrollRect.get();
    // Has to be the name that RegisterAchievementTemplates registers, because the page knows its
    // cards by this text alone.
    page.itemTemplate = std::string(kAchievementItemTemplate);
    page.itemHeight = kCardHeight;
    panel.SetActive(false);
}

void BuildQuestPanel(GameObject& root) {
    GameObject& object = ui::Fill(root, std::string(kQuestScreenId));
    GameObject& panel = ui::Fill(object, "panel");
    GameObject& frame = DialogFrame(panel, "Quest", {580, 560});
    // Inactive while its references are set, so that its Awake sees them and hides the panel.
    object.SetActive(false);
    auto& quest = object.AddComponent<QuestUI>();
    // The two borders cover the same area and differ in colour. The first is visible at the start,
    // and QuestUI gets both so that it can swap them.
    GameObject& border0 = ui::Fill(frame, "border0", {-24, -24});
    ui::AddImage(border0, sprites::kPanel,
                 {.color = Color::Hex(0xe8d7b8), .sliced = true, .hits = false});
    GameObject& border1 = ui::Fill(frame, "border1", {-24, -24});
    ui::AddImage(border1, sprites::kPanel,
                 {.color = Color::Hex(0xffe07a), .sliced = true, .hits = false});
    border1.SetActive(false);
    GameObject& current =
        ui::AddPanel(frame, "currentMark", {0.5f, 0}, {-210, 150}, {60, 60}, sprites::kStar,
                     {.color = Color::Hex(0x9a9a9a), .hits = false});
    // Lies exactly on the grey current mark, so it starts hidden and covers that mark once shown.
    GameObject& finished = ui::AddPanel(frame, "finishedMark", {0.5f, 0}, {-210, 150}, {60, 60},
                                        sprites::kStar, kDecoration);
    finished.SetActive(false);
    GameObject& text = frame.CreateChild("text", {0.5f, 0}, {30, 150}, {400, 60});
    quest.text = &ui::AddText(text, "", Ink(32, ui::kTitleInk));
    ProgressBar(frame, {0.5f, 0}, {0, 230}, {440, 34}, quest.progressFill, quest.progressText);
    GameObject& reward = frame.CreateChild("reward", {0.5f, 0}, {0, 300}, {440, 60});
    ui::AddPanel(reward, "CoinIcon", {0.5f, 0.5f}, {-90, 0}, {50, 50}, sprites::kCoin, kDecoration);
    quest.rewardText =
        &ui::AddText(reward.CreateChild("rewardText", {0.5f, 0.5f}, {40, 0}, {200, 56}), "",
                     Ink(40, ui::kTitleInk));
    GameObject& claim =
        DialogButton(frame, "claimBtn", sprites::kButtonOrange, "Claim", {0, 170}, {260, 86});
    ui::AddButton<&QuestUI::OnClickNormalBtn>(claim, quest, claim.GetComponent<engine::Image>());
    // The claim button and the one below it share one place. Both start hidden, so the panel
    // offers neither until QuestUI activates one.
    claim.SetActive(false);
    GameObject& three =
        DialogButton(frame, "threeBtn", sprites::kButtonGreen, "", {0, 170}, {260, 86});
    ui::AddButton<&QuestUI::OnClickThreeBtn>(three, quest, three.GetComponent<engine::Image>());
    three.SetActive(false);
    GameObject& close =
        ui::AddPanel(frame, "Close", {1, 0}, {-40, 40}, {64, 64}, sprites::kClose, kFrameLook);
    ui::AddButton<&QuestUI::Close>(close, quest, close.GetComponent<engine::Image>());
    quest.panel = &panel;
    quest.claimBtn = &claim;
    quest.threeBtn = &three;
    quest.finishedMark = &finished;
    quest.currentMark = &current;
    quest.border0 = &border0;
    quest.border1 = &border1;
    // Activation comes last: a reference that QuestUI needs in its Awake has to be assigned above
    // this line.
    object.SetActive(true);
}

// A tip of the tip area: a border with an icon, tapped as a whole.
template <auto Handler>
GameObject& Tip(GameObject& area, std::string name, Vec2 position, std::string_view icon,
                std::string iconName, QuestTipUI& tips, engine::WeakRef<engine::Image>& border,
                engine::WeakRef<engine::Image>& iconImage) {
    // The holder keeps the tip's place; the tip slides within it.
    GameObject& holder = area.CreateChild(name + "Holder", {0.5f, 0.5f}, position, {110, 110});
    // `name` is moved from here, so the holder's name, which is made from it, has to be built
    // first.
    GameObject& tip = holder.CreateChild(std::move(name), {0.5f, 0.5f}, {0, 0}, {110, 110});
    engine::Image& frame = ui::AddImage(tip, sprites::kButtonBlue, kFrameLook);
    // The handler is a template argument, so each tip gets its own click method while the layout
    // is shared. The border image is the button's picture, which makes the whole tip the tap
    // target.
    ui::AddButton<Handler>(tip, tips, &frame);
    border = &frame;
    iconImage = &ui::AddImage(ui::Fill(tip, std::move(iconName), {-30, -30}), icon,
                              {.preserveAspect = true, .hits = false});
    return tip;
}

void BuildQuestTips(GameObject& root) {
    // The height of 240 follows from the tips: each is 110 high and they are centred at 65 and
    // -65, so they reach from -120 to 120 with a gap of 20 between them.
    GameObject& area = root.CreateChild("QuestTipUI", {0, 1}, kQuestTipArea, {110, 240});
    auto& tips = area.AddComponent<QuestTipUI>();
    tips.achiPanel =
        &Tip<&QuestTipUI::OnAchiPanelClick>(area, "achiPanel", {0, 65}, sprites::kStar, "achiIcon",
                                            tips, tips.achiBorder, tips.achiIcon);
    tips.questPanel =
        &Tip<&QuestTipUI::OnQuestPanelClick>(area, "questPanel", {0, -65}, sprites::kGiftBox,
                                             "questIcon", tips, tips.questBorder, tips.questIcon);
}

// The button, like the shop's and the task page's, is named after the router's opener of its page
// ("OpenAchi"); the settings' button already takes the name of the pages' own opener.
void BuildAchievementButton(GameObject& root) {
    GameObject& object = ui::AddPanel(root, "OpenAchi", {1, 1}, kAchievementButton, {110, 110},
                                      sprites::kButtonBlue, kFrameLook);
    ui::AddPanel(object, "Icon", {0.5f, 0.5f}, {0, -12}, {60, 60}, sprites::kStar, kDecoration);
    GameObject& caption = object.CreateChild("Text", {0.5f, 1}, {0, -20}, {104, 34});
    ui::AddLabel(caption, "Achievements", Fixed(20));
    // The page is built later (over the board and its buttons), so the button finds it when
    // tapped.
    ui::AddButton(
        object,
        [] {
            if (AchievementUI* page = AchievementUI::instance) {
                page->OnOpenBtnClick();
            }
        },
        object.GetComponent<engine::Image>());
    AddRedDot(object, RedDotItem::RedDotType::achi);
}

}  // namespace

std::vector<ScreenRegistration> RegisterAchievementScreens(GameObject& home) {
    // Stays empty when the page is not found under `home`. The screen is registered all the same,
    // and opening it then does nothing.
    engine::WeakRef<AchievementUI> page;
    if (GameObject* object = home.FindDeep(kScreenId)) {
        page.Reset(object->GetComponent<AchievementUI>());
    }
    engine::WeakRef<QuestUI> quest;
    if (GameObject* object = home.FindDeep(kQuestScreenId)) {
        quest.Reset(object->GetComponent<QuestUI>());
    }
    std::vector<ScreenRegistration> screens;
    // The callback copies the weak reference, as it outlives this function's locals. It asks for
    // the page at each opening, so it neither keeps the page alive nor calls one that is gone.
    screens.push_back(
        RouterManager::RegisterScreen(std::string(kScreenId), [page](const ScreenArgs&) {
            if (AchievementUI* shown = page.get()) {
                shown->OnOpen();
            }
        }));
    screens.push_back(
        RouterManager::RegisterScreen(std::string(kQuestScreenId), [quest](const ScreenArgs&) {
            if (QuestUI* shown = quest.get()) {
                shown->OnOpen();
            }
        }));
    return screens;
}

void RegisterAchievementTemplates(engine::Scene& scene) {
    // Has to run before the page asks the scene for its first card, because the name means nothing
    // to the scene until then.
    scene.RegisterTemplate(std::string(kAchievementItemTemplate), BuildCard);
}

void BuildAchievementButtons(GameObject& root) {
    BuildAchievementButton(root);
    BuildQuestTips(root);
}

void BuildAchievementScreens(GameObject& root) {
    BuildPage(root);
    // Built after the page, so the quest panel is drawn over it if both are open.
    BuildQuestPanel(root);
}

}  // namespace wumble::scene
