/*
 * Builds the daily task page, its row template, the button that opens it and the red dots.
 * Builders create the objects, then hand references to the TaskUI, TaskItem and RedDotItem
 * components, which drive them afterwards. The page opens by two paths: a tap goes through
 * TaskUI::instance, a router request through a weak reference taken at registration.
 * BuildTaskButtons needs the shop button to exist already, and RegisterTaskScreen needs the page.
 */
#include "game/scene/task_screens.hpp"

#include <string>

#include "engine/render/color.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/selectable.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/scene/scene_looks.hpp"
#include "game/scene/scene_settings.hpp"
#include "game/scene/shop_screens.hpp"
#include "game/tasks/task_ui.hpp"
#include "game/ui/ui_components.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble::scene {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// The task page's frame as shown (it is made kPanelHeightCut taller; the page cuts it when it
// opens), its list and its rows.
constexpr Vec2 kTaskFrameSize{660.0f, 1000.0f};
// A row takes 140 plus 10 of spacing, so 840 shows about five and a half rows and the cut-off one
// hints at scrolling.
constexpr Vec2 kTaskListSize{620.0f, 840.0f};
constexpr float kTaskRowHeight = 140.0f;
constexpr float kTaskRowSpacing = 10.0f;
constexpr Vec2 kTaskBarSize{230.0f, 28.0f};
constexpr Vec2 kRedDotSize{30.0f, 30.0f};
constexpr Color kRedDotColor = Color::Hex(0xff3b30);

// Offsets run from the row's left edge and vertical middle. Title, bar and reward all start at x =
// 150 (the bar: 265 - 230 / 2) and stack within the 140 height: -60 to -16, -8 to 20, 26 to 66.
void BuildTaskRow(GameObject& row) {
    row.name(std::string(kTaskRowTemplate));
    row.transform().size({kTaskListSize.x, kTaskRowHeight});
    ui::AddImage(row, sprites::kPanel, {.color = Color::Hex(0xfff4dc), .sliced = true});
    auto& item = row.AddComponent<TaskItem>();

    GameObject& icon = row.CreateChild("icon", {0, 0.5f}, {70, 0}, {100, 100});
    item.icon = &ui::AddImage(
        icon, "", {.missing = Color::Hex(0xf2c46d), .preserveAspect = true, .hits = false});

    const ui::TextLook left{.size = 28,
                            .alignment = engine::TextAnchor::MiddleLeft,
                            .color = ui::kTitleInk,
                            .minSize = 18};
    GameObject& title = row.CreateChild("titleText", {0, 0.5f}, {275, -38}, {250, 44});
    item.titleText = &ui::AddText(title, "", left);

    GameObject& bar = ui::AddPanel(row, "progressBar", {0, 0.5f}, {265, 6}, kTaskBarSize,
                                   sprites::kExpBarBack, kFrameDecoration);
    GameObject& fill = bar.CreateChild("progressRectTransform", {0, 0.5f}, {0, 0}, kTaskBarSize);
    // Pivoting on the left edge keeps that edge in place when the width changes, so the bar grows
    // to the right; its full length is the bar's own width, 230.
    fill.transform().pivot({0, 0.5f});
    ui::AddImage(fill, sprites::kExpBarFill, kFrameDecoration);
    auto& progress = bar.AddComponent<CustomProgress>();
    progress.progressRectTransform = &fill;
    progress.maxLength = kTaskBarSize.x;
    progress.progressText = &ui::AddText(ui::Fill(bar, "progressText"), "", Bold(20));
    item.progressBar = &progress;

    GameObject& reward = row.CreateChild("Reward", {0, 0.5f}, {265, 46}, {230, 40});
    ui::AddPanel(reward, "CoinIcon", {0, 0.5f}, {18, 0}, {34, 34}, sprites::kCoin, kDecoration);
    GameObject& amount = reward.CreateChild("rewardText", {0, 0.5f}, {130, 0}, {180, 40});
    item.rewardText = &ui::AddText(
        amount, "",
        {.size = 26, .alignment = engine::TextAnchor::MiddleLeft, .color = ui::kBodyInk});

    GameObject& claim = ui::AddPanel(row, "claimButton", {1, 0.5f}, {-95, 0}, {160, 80},
                                     sprites::kButtonGreen, kFrameLook);
    auto& button =
        ui::AddButton<&TaskItem::OnClick>(claim, item, claim.GetComponent<engine::Image>());
    button.greyWhenDisabled(true);
    ui::AddLabel(ui::Fill(claim, "Text"), "Claim", Fixed(28));
    item.claimButton = &button;

    // Takes exactly the claim button's place and size, so only one of the two should show at a
    // time; the mark starts hidden.
    GameObject& done = ui::AddPanel(row, "completedMark", {1, 0.5f}, {-95, 0}, {160, 80},
                                    sprites::kButtonGrey, kFrameDecoration);
    ui::AddLabel(ui::Fill(done, "Text"), "Done", Fixed(28));
    item.completedMark = &done;
    done.SetActive(false);
}

// TaskUI sits on the outer object and only its child "page" is hidden, so the component's own
// object stays active while the page is closed. RegisterTaskScreen looks the outer object up by
// the name "TaskUI".
void BuildTaskPage(GameObject& root) {
    GameObject& object = ui::Fill(root, "TaskUI");
    auto& page = object.AddComponent<TaskUI>();
    GameObject& window = ui::Fill(object, "page");
    ui::AddDim(window, 0.55f);
    const Vec2 made{kTaskFrameSize.x, kTaskFrameSize.y + TaskUI::kPanelHeightCut};
    GameObject& frame =
        ui::AddPanel(window, "panel", {0.5f, 0.5f}, {0, 20}, made, sprites::kPanel, kFrameLook);
    GameObject& title = frame.CreateChild("Title", {0.5f, 0}, {0, 60}, {500, 60});
    ui::AddLabel(title, "Daily Tasks", Ink(44, ui::kTitleInk));
    GameObject& close =
        ui::AddPanel(frame, "Close", {1, 0}, {-46, 46}, {64, 64}, sprites::kClose, kFrameLook);
    ui::AddButton<&TaskUI::OnClose>(close, page, close.GetComponent<engine::Image>());
    // The centre lies at 120 + 420 = 540 below the frame's top, so the list covers 120 to 960 and
    // leaves 40 free in the 1000 high frame. Row height and spacing go to both the list and the
    // page and must agree.
    ui::ScrollList& list = ui::AddScrollList(
        frame, "list", {0.5f, 0}, {0, 120 + kTaskListSize.y * 0.5f}, kTaskListSize,
        std::string(kTaskRowTemplate), kTaskRowHeight, kTaskRowSpacing, {});
    list.gameObject().AddComponent<engine::RectMask>();
    page.page = &window;
    page.panel = &frame;
    page.content = list.content.get();
    page.scrollRect = list.scrollRect.get();
    page.itemTemplate = std::string(kTaskRowTemplate);
    page.rowHeight = kTaskRowHeight;
    page.rowSpacing = kTaskRowSpacing;
    window.SetActive(false);
}

}  // namespace

// The component goes on the button rather than on the dot, which starts inactive. The dot ignores
// hits, so a tap on it still counts for the button; at 30 wide and 12 in from the corner, it
// sticks out by 3.
RedDotItem& AddRedDot(GameObject& button, RedDotItem::RedDotType type) {
    GameObject& dot = ui::AddPanel(button, "redDot", {1, 0}, {-12, 12}, kRedDotSize,
                                   sprites::kLevelBadge, {.color = kRedDotColor, .hits = false});
    dot.SetActive(false);
    auto& item = button.AddComponent<RedDotItem>(type);
    item.redDot = &dot;
    return item;
}

void RegisterTaskTemplates(engine::Scene& scene) {
    scene.RegisterTemplate(std::string(kTaskRowTemplate), BuildTaskRow);
}

void BuildTaskButtons(GameObject& root) {
    GameObject& object = ui::AddPanel(root, std::string(kTaskButton), {1, 1}, kTaskButtonPosition,
                                      {110, 110}, sprites::kButtonOrange, kFrameLook);
    ui::AddPanel(object, "Icon", {0.5f, 0.5f}, {0, -12}, {64, 64}, sprites::kTaskList, kDecoration);
    GameObject& caption = object.CreateChild("Text", {0.5f, 1}, {0, -20}, {104, 34});
    ui::AddLabel(caption, "Tasks", Fixed(24));
    // The page is built later (over the board and its buttons), so the button finds it when
    // tapped.
    ui::AddButton(
        object,
        [] {
            if (TaskUI* page = TaskUI::instance) {
                page->OnOpenBtnClick();
            }
        },
        object.GetComponent<engine::Image>());
    AddRedDot(object, RedDotItem::RedDotType::task);
    // The shop button is looked up once, here: if it is not on the root yet, it gets no dot.
    if (GameObject* shop = root.Find(kShopButtonName)) {
        AddRedDot(*shop, RedDotItem::RedDotType::shop);
    }
}

void BuildTaskScreens(GameObject& root) {
    BuildTaskPage(root);
}

ScreenRegistration RegisterTaskScreen(GameObject& home) {
    // Weak, because the router's callback may outlive the page. If no page was found or it is
    // gone, opening the screen does nothing.
    engine::WeakRef<TaskUI> page;
    if (GameObject* object = home.FindDeep("TaskUI")) {
        page.Reset(object->GetComponent<TaskUI>());
    }
    return RouterManager::RegisterScreen(std::string(kTaskScreenId), [page](const ScreenArgs&) {
        if (TaskUI* shown = page.get()) {
            shown->OnOpen();
        }
    });
}

}  // namespace wumble::scene
