/*
 * Builds the main scene in code: one template for a board piece, one for the whole screen.
 * BuildMain puts the managers on the root first, because the later builders store slots, the drag
 * layer and a dialog in them. It then adds the children in drawing order and finally looks up
 * finished labels by path to connect the level and cash displays. BuildMainScene registers the
 * templates, instantiates the screen and adds a separate life-cycle object that points back into
 * it. Object names are part of the contract, since both this code and the console find objects by
 * path.
 */
#include "game/scene/main_scene.hpp"

#include <string>

#include "engine/render/color.hpp"
#include "engine/resources/resources.hpp"
#include "engine/scene/scene.hpp"
#include "engine/ui/canvas.hpp"
#include "engine/ui/graphic.hpp"
#include "engine/ui/layout.hpp"
#include "engine/ui/selectable.hpp"
#include "game/art/sprite_paths.hpp"
#include "game/board/city_manager.hpp"
#include "game/board/game_init.hpp"
#include "game/board/game_life_cycle.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_house.hpp"
#include "game/board/merge_manager.hpp"
#include "game/economy/cash_icon.hpp"
#include "game/economy/coin_data_manager.hpp"
#include "game/economy/coin_particle.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/economy/currency_text.hpp"
#include "game/economy/gain_gold_ui.hpp"
#include "game/scene/achievement_screens.hpp"
#include "game/scene/boost_screens.hpp"
#include "game/scene/scene_looks.hpp"
#include "game/scene/scene_settings.hpp"
#include "game/scene/shop_screens.hpp"
#include "game/scene/task_screens.hpp"
#include "game/ui/localization.hpp"
#include "game/ui/ui_kit.hpp"

namespace wumble::scene {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

// For components that keep a sprite pointer; the ui helpers take the path itself.
const engine::Sprite* Sprite(std::string_view path) {
    return engine::Resources::Instance().LoadSprite(path);
}

// The board piece: a transparent hit area over the creature, box and puzzle views.
void BuildHouse(GameObject& root) {
    root.name(std::string(kHouseTemplate));
    root.transform().size(kPieceSize);
    // The pictures themselves catch the pointer (the creature, the box, the puzzle piece), so the
    // piece needs no hit area of its own; the group makes all of it transparent while it moves.
    root.AddComponent<engine::CanvasGroup>();

    // Holds the pictures, the badge and the effects. The income label below hangs on the root
    // instead, so hiding or scaling this object does not touch it.
    GameObject& visual = ui::Fill(root, "Visual");
    GameObject& wireframe = ui::Fill(visual, "Wireframe", {12, 12});
    auto& wire = ui::AddImage(wireframe, sprites::kMergeHighlight, kDecoration);
    // Of the three views (creature, box, puzzle) only the box stays active in the template, so a
    // new piece shows a box until its state says otherwise. The highlight and the effects start
    // hidden as well.
    wireframe.SetActive(false);

    GameObject& unpacked = ui::Fill(visual, "Unpacked");
    auto& picture = unpacked.AddComponent<BuildingObject>();
    GameObject& img = ui::Fill(unpacked, "Img");
    // No sprite yet: the picture depends on the piece's level, which the template does not know.
    auto& creature = ui::AddImage(img, "", {.preserveAspect = true});
    // No skeletal views are drawn in this game, so the picture has no skeleton object.
    picture.img = &creature;
    unpacked.SetActive(false);

    GameObject& chest = ui::Fill(visual, "Chest");
    auto& chestImage = ui::AddImage(chest, "", {.preserveAspect = true});

    GameObject& puzzle = ui::Fill(visual, "Puzzle");
    ui::AddImage(puzzle, sprites::BoxPath(3), {.preserveAspect = true});
    puzzle.SetActive(false);

    GameObject& openEffect = ui::Fill(visual, "ChestOpenEffect");
    ui::AddImage(openEffect, sprites::kCoinBurst, kDecoration);
    openEffect.SetActive(false);

    GameObject& mergeEffect = ui::Fill(visual, "MergeEffect", {-40, -40});
    ui::AddImage(mergeEffect, sprites::kStar, {.color = Color{1, 1, 1, 0.8f}, .hits = false});
    mergeEffect.SetActive(false);

    // Added after the views and the effects, so the level stays readable on top of them.
    GameObject& badge = ui::AddPanel(visual, "LvlBadge", {0, 0}, {14, 14}, {30, 30},
                                     sprites::kLevelBadge, kDecoration);
    auto& badgeImage = *badge.GetComponent<engine::Image>();
    auto& lvl = ui::AddText(ui::Fill(badge, "LvlText"), "1", Bold(18));

    // Starts empty and hidden; the piece gets both the object, to switch it, and the text, to fill
    // it.
    GameObject& production = root.CreateChild("Production", {0.5f, 0}, {0, -10}, {120, 30});
    auto& productionText = ui::AddText(
        production, "", Bold(22, engine::TextAnchor::MiddleCenter, Color::Hex(0xffe066)));
    production.SetActive(false);

    // Added once the children exist, because it receives pointers to them. They all point into
    // this piece's own tree, so a child must not be destroyed while the piece lives.
    auto& house = root.AddComponent<MergeHouse>();
    house.visual = &visual;
    house.unpackedObject = &unpacked;
    house.chestObject = &chest;
    house.puzzleObject = &puzzle;
    house.buildingObject = &picture;
    house.chestImage = &chestImage;
    house.wireframeImage = &wire;
    house.lvlImage = &badgeImage;
    house.lvlText = &lvl;
    house.chestOpenEffect = &openEffect;
    house.productionAnimation = &production;
    house.productionText = &productionText;
    house.mergeEffect = &mergeEffect;
    // Sits on the same object as MergeHouse, so a drag moves the whole piece and not one of its
    // pictures.
    root.AddComponent<DragHandler>();
}

// The names given here are looked up elsewhere: BuildMain finds LevelText, ExpBar/Fill, CashLabel
// and CoinIcon by path, and the console reads the labels the same way. Renaming one means changing
// those paths too.
void BuildTopBar(GameObject& root) {
    GameObject& bar = ui::AddPanel(root, "TopBar", {0.5f, 0}, {0, 90}, {720, 180}, sprites::kPanel,
                                   {.color = Color{1, 1, 1, 0.85f}, .sliced = true, .hits = false});

    ui::AddPanel(bar, "CoinIcon", {0, 0}, {60, 55}, {56, 56}, sprites::kCoin, kDecoration);
    GameObject& coins = bar.CreateChild("CoinLabel", {0, 0}, {190, 55}, {200, 50});
    auto& coinText = ui::AddText(coins, "0", Bold(36, engine::TextAnchor::MiddleLeft));
    // The component updates the text on its own object, so nothing else here has to keep a pointer
    // to the coin label.
    auto& coinLabel = coins.AddComponent<CurrencyText>();
    coinLabel.currencyType = CurrencyText::CurrencyType::Long;
    coinLabel.text = &coinText;

    GameObject& income = bar.CreateChild("IncomeLabel", {0, 0}, {190, 105}, {200, 36});
    auto& incomeText =
        ui::AddText(income, "0/s", Bold(26, engine::TextAnchor::MiddleLeft, Color::Hex(0xffe9a8)));
    income.AddComponent<IncreaseText>().text = &incomeText;

    GameObject& cashIcon =
        ui::AddPanel(bar, "CashIcon", {1, 0}, {-200, 55}, {56, 56}, sprites::kCash, kDecoration);
    auto& countryCash = cashIcon.AddComponent<CashIcon>();
    // The fallback is the sprite the icon already shows.
    countryCash.prefix = std::string(sprites::kCashIconPrefix);
    countryCash.fallback = std::string(sprites::kCash);
    GameObject& cash = bar.CreateChild("CashLabel", {1, 0}, {-90, 55}, {150, 50});
    // Unlike the coin label this one gets no updating component; BuildMain hands the text to
    // CoinDataManager as its coinText.
    ui::AddText(cash, "0", Bold(34, engine::TextAnchor::MiddleLeft));

    GameObject& level = bar.CreateChild("LevelText", {0.5f, 1}, {-110, -30}, {120, 40});
    ui::AddText(level, TranslateFormat("Lv.{0}", "1"), Bold(30));
    // The back is 8 wider than a full bar and the fill starts 4 from its left edge, so a full fill
    // leaves 4 free on both sides.
    GameObject& expBack =
        ui::AddPanel(bar, "ExpBar", {0.5f, 1}, {40, -30}, {LevelProgress::kFullBarWidth + 8, 26},
                     sprites::kExpBarBack, kDecoration);
    // Width 0 with a pivot on the left edge: the bar starts empty and grows to the right as its
    // width is raised up to kFullBarWidth.
    GameObject& fill = expBack.CreateChild("Fill", {0, 0.5f}, {4, 0}, {0, 18});
    fill.transform().pivot({0, 0.5f});
    ui::AddImage(fill, sprites::kExpBarFill, kDecoration);
}

// The grid and the drag layer sit directly under the scene root: every level of depth costs each
// frame, as the frame loop checks every component's ancestors.
void BuildBoard(GameObject& root, MergeManager& manager) {
    // The height is reckoned with the column count too, so the size assumes as many rows as
    // columns. The spacing between cells is not included.
    GameObject& grid = root.CreateChild(std::string(kGrid), {0.5f, 0.5f}, kGridPosition,
                                        {kCellSize.x * kBoardColumns, kCellSize.y * kBoardColumns});
    // The pivot is the middle of the top edge, so kGridPosition fixes where the first row starts.
    // Together with the upper centre alignment, more rows extend the board downwards and leave the
    // top in place.
    grid.transform().pivot({0.5f, 0});
    auto& layout = grid.AddComponent<engine::GridLayoutGroup>();
    layout.cellSize(kCellSize);
    layout.spacing(kCellSpacing);
    layout.constraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
    layout.constraintCount(kBoardColumns);
    layout.childAlignment(engine::TextAnchor::UpperCenter);

    // The unlock table decides how many slots there are, and a slot's place in it is its index.
    // The console handles indices below kCitySlotCount only, so the two sizes have to agree.
    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kSlotLevelToUnlock.size()); ++i) {
        GameObject& slotObject = grid.CreateChild(std::string(kSlotPrefix) + std::to_string(i));
        slotObject.transform().size(kCellSize);
        auto& bgImage = ui::AddImage(ui::Fill(slotObject, "Bg", {-6, -6}), sprites::kSlot);
        // Created after the background, so the hint is drawn over it. It starts hidden.
        GameObject& tips = ui::Fill(slotObject, "Tips");
        auto& tipsImage = ui::AddImage(tips, sprites::kAdSlotHint, kDecoration);
        tips.SetActive(false);
        // The slot connects its own listener; the button reacts only on the ad slot.
        auto& button = ui::AddButton(slotObject, &bgImage);
        button.enabled(false);
        auto& slot = slotObject.AddComponent<ItemSlot>();
        slot.index = i;
        slot.levelToUnlock = kSlotLevelToUnlock[static_cast<std::size_t>(i)];
        slot.image = &bgImage;
        slot.button = &button;
        slot.tipsImage = &tipsImage;
        // The order matters: the plain slot first, the ad slot second.
        slot.gridSprite = {Sprite(sprites::kSlot), Sprite(sprites::kSlotAd)};
        // Pushed in index order, so the position in the list equals the slot's index. The list
        // holds plain pointers; the slots belong to the scene.
        manager.itemSlots.push_back(&slot);
    }
}

// Over the grid with its placement, so that a piece keeps its size when lifted; built after the
// box button and the trash, so that a piece moving over them is drawn above them.
void BuildDragLayer(GameObject& root, MergeManager& manager) {
    // BuildBoard must have run before: the grid is found by name and used without a check.
    const GameObject& grid = *root.Find(kGrid);
    GameObject& drag = root.CreateChild(std::string(kDragLayer), {0.5f, 0.5f}, kGridPosition,
                                        grid.transform().size());
    // The same pivot as the grid's. Both objects share kGridPosition, so a different pivot would
    // shift the layer against the board and a lifted piece would jump.
    drag.transform().pivot({0.5f, 0});
    manager.dragParent = &drag;
    // The root carries the Canvas that the board is drawn on.
    manager.gameplayCanvas = &root;
}

// The spawner comes last, because it gets pointers to every part of the button. The pictures of
// the box stay without a sprite here, since they change with the box that comes next.
void BuildBoxButton(GameObject& root) {
    GameObject& holder = ui::AddPanel(root, std::string(kBoxButton), {0.5f, 1}, {0, -170},
                                      {170, 170}, sprites::kBoxButton);
    // The spawner connects its own listener.
    auto& button = ui::AddButton(holder, holder.GetComponent<engine::Image>());

    GameObject& chestBG = ui::Fill(holder, "ChestBG", {-50, -50});
    // A faint copy of the box at a quarter of full opacity; the solid one is drawn over it.
    auto& bgImage = ui::AddImage(
        chestBG, "", {.color = Color{1, 1, 1, 0.25f}, .preserveAspect = true, .hits = false});
    auto& fill = ui::AddImage(ui::Fill(holder, "Fill"), sprites::kBoxButtonFill, kDecoration);
    // Drawn as a sector that starts at the top: amount 0 shows nothing, 0.25 a quarter of the
    // circle and 1 the whole picture.
    fill.type(engine::Image::Type::Filled);
    fill.fillMethod(engine::FillMethod::Radial360);
    fill.fillOrigin(engine::FillOrigin::Top);
    fill.fillAmount(0.0f);
    GameObject& chest = ui::Fill(holder, "Chest", {-60, -60});
    auto& chestImage = ui::AddImage(chest, "", {.preserveAspect = true, .hits = false});

    // The countdown and the "Full" label share one place under the button, so they must not be
    // shown together. The template starts with the countdown on and the label off.
    GameObject& countDown = ui::AddPanel(holder, "CountDown", {0.5f, 1}, {0, 10}, {120, 44},
                                         sprites::kPanel, kFrameDecoration);
    auto& timerText = ui::AddText(ui::Fill(countDown, "TimerText"), "10", Bold(30));
    GameObject& full = holder.CreateChild("FullText", {0.5f, 1}, {0, 10}, {160, 44});
    ui::AddLabel(full, "Full", Fixed(32, Color::Hex(0xff8a80)));
    full.SetActive(false);
    // Active but with alpha 0, unlike the "Full" label, which is switched off. To show it, its
    // colour has to change, not its activity.
    auto& fullImage =
        ui::AddImage(ui::Fill(holder, "FullImage", {-60, -60}), "",
                     {.color = Color{1, 1, 1, 0}, .preserveAspect = true, .hits = false});

    auto& spawner = holder.AddComponent<HouseSpawner>();
    // The right side is the constant from the enclosing scope; the spawner's member only has the
    // same name.
    spawner.timeToSpawnNewChest = timeToSpawnNewChest;
    spawner.timerText = &timerText;
    spawner.chest = &chest;
    spawner.chestBG = &chestBG;
    spawner.chestFill = &fill;
    spawner.fullText = &full;
    spawner.countDownText = &countDown;
    spawner.chestImage = &chestImage;
    spawner.fullImage = &fullImage;
    spawner.chestBackground = &bgImage;
    spawner.button = &button;
}

// Two nested objects: the outer one is what gets moved, the inner one carries the picture and the
// BuildingTrash component. Moving the outer one takes the picture, the drop area and the earnings
// text along. The console finds the inner one under TrashMove.
void BuildTrash(GameObject& root) {
    GameObject& holder = root.CreateChild("TrashMove", {0.5f, 0.5f}, kTrashRest, {140, 140});
    GameObject& trash = ui::AddPanel(holder, std::string(kTrash), {0.5f, 0.5f}, {0, 0}, {120, 120},
                                     sprites::kTrashClosed);
    GameObject& earnings = trash.CreateChild("Earnings", {0.5f, 0}, {60, -20}, {200, 40});
    auto& earningsText =
        ui::AddText(earnings, "", Bold(30, engine::TextAnchor::MiddleCenter, Color::Hex(0xffe066)));
    // Hidden until there is a sum to show; its text is empty so far.
    earnings.SetActive(false);
    auto& component = trash.AddComponent<BuildingTrash>();
    component.earnings = &earnings;
    component.earningsText = &earningsText;
    component.trashMove = &holder;
}

// The component sits on the outer object, which stays active, and only the inner panel is
// switched. The console therefore tests the panel, not the dialog object, to tell whether the
// offer is open.
void BuildExtraSlotDialog(GameObject& root) {
    GameObject& dialogObject = ui::Fill(root, "ADUpgradeSlotDialog");
    auto& dialog = dialogObject.AddComponent<ADUpgradeSlotDialog>();
    GameObject& panel = ui::Fill(dialogObject, "panel");
    // The dim comes before the frame, so it darkens the board but not the dialog's own content.
    ui::AddDim(panel, 0.55f);
    GameObject& frame =
        ui::AddPanel(panel, "Frame", {0.5f, 0.5f}, {0, 0}, {560, 420}, sprites::kPanel, kFrameLook);
    GameObject& title = frame.CreateChild("Title", {0.5f, 0}, {0, 60}, {500, 50});
    ui::AddLabel(title, "More ponds", Ink(40, ui::kTitleInk));
    GameObject& body = frame.CreateChild("Body", {0.5f, 0}, {0, 160}, {480, 90});
    ui::AddLabel(body, "Watch a video to open one more pond now.", Ink(28, ui::kBodyInk));
    GameObject& video =
        DialogButton(frame, "VideoButton", sprites::kButtonGreen, "Watch", {0, 110}, {260, 90});
    ui::AddButton<&ADUpgradeSlotDialog::OnVideoButton>(video, dialog,
                                                       video.GetComponent<engine::Image>());
    GameObject& close =
        DialogButton(frame, "CloseButton", sprites::kClose, "", {250, -180}, {64, 64});
    ui::AddButton<&ADUpgradeSlotDialog::OnCloseButton>(close, dialog,
                                                       close.GetComponent<engine::Image>());
    dialog.panel = &panel;
    panel.SetActive(false);
}

// Here the dialog object itself is switched off, not an inner panel. CoinDataManager gets a
// pointer, so it can reach the dialog while it is inactive.
void BuildGainGold(GameObject& root, CoinDataManager& cash) {
    GameObject& dialogObject = ui::Fill(root, "GainGoldUI");
    ui::AddDim(dialogObject, 0.55f);
    auto& dialog = dialogObject.AddComponent<GainGoldUI>();
    // Created before the frame, so the glow shines out from behind it.
    GameObject& light =
        ui::AddPanel(dialogObject, "lightImage", {0.5f, 0.5f}, {0, -60}, {420, 420},
                     sprites::kCoinBurst, {.color = Color{1, 1, 1, 0.6f}, .hits = false});
    GameObject& frame = ui::AddPanel(dialogObject, "Frame", {0.5f, 0.5f}, {0, 60}, {560, 440},
                                     sprites::kPanel, kFrameLook);
    GameObject& title = frame.CreateChild("titleText", {0.5f, 0}, {0, 60}, {500, 50});
    auto& titleText = ui::AddLabel(title, "Random Rewards", Ink(40, ui::kTitleInk));
    GameObject& win = frame.CreateChild("winText", {0.5f, 0}, {0, 160}, {500, 60});
    auto& winText = ui::AddText(win, "", Ink(44, ui::kTitleInk));
    GameObject& balance = frame.CreateChild("balanceText", {0.5f, 0}, {0, 240}, {500, 40});
    auto& balanceText = ui::AddText(balance, "", Ink(28, ui::kBodyInk));
    GameObject& claim =
        DialogButton(frame, "ClaimButton", sprites::kButtonOrange, "Claim", {0, 140}, {260, 90});
    ui::AddButton<&GainGoldUI::OnClaimButton>(claim, dialog, claim.GetComponent<engine::Image>());
    dialog.lightImage = &light;
    dialog.winText = &winText;
    dialog.titleText = &titleText;
    dialog.balanceText = &balanceText;
    // The link from the cash ledger to its dialog; without it the ledger would have nothing to
    // open.
    cash.gainGoldUI = &dialog;
    dialogObject.SetActive(false);
}

// The order of calls is both drawing order and dependency order: a later child covers an earlier
// one, and several steps use what an earlier one made.
void BuildMain(GameObject& root) {
    root.name(std::string(kRootName));
    auto& t = root.transform();
    t.anchors({0, 0}, {0, 0});
    t.pivot({0, 0});
    t.size(kDesignSize);
    root.AddComponent<engine::Canvas>();
    ui::AddImage(ui::Fill(root, "Background"), sprites::kMainBackground,
                 {.color = Color::Hex(0x9bd3c8), .hits = false});

    // The managers come before any child, because BuildBoard fills the slot list, BuildDragLayer
    // sets the drag layer and BuildGainGold stores its dialog in them.
    root.AddComponent<GameInit>();
    root.AddComponent<CurrencyManager>();
    auto& cash = root.AddComponent<CoinDataManager>();
    auto& manager = root.AddComponent<MergeManager>();
    // Has to be the name under which RegisterMainSceneTemplates registers BuildHouse.
    manager.houseTemplate = std::string(kHouseTemplate);
    // Box number i gets the sprite of BoxPath(i), so the array's length decides how many box
    // pictures are loaded.
    for (std::size_t i = 0; i < manager.chests.size(); ++i) {
        manager.chests[i] = Sprite(sprites::BoxPath(static_cast<int>(i)));
    }
    manager.highlightSprite = Sprite(sprites::kMergeHighlight);

    BuildTopBar(root);
    BuildBoard(root, manager);
    BuildBoxButton(root);
    BuildTrash(root);
    BuildShopButtons(root);
    BuildTaskButtons(root);
    BuildAchievementButtons(root);
    // After the box button, the trash and the side buttons, so a carried piece passes over them;
    // before the boosts and the dialogs, which must cover it.
    BuildDragLayer(root, manager);
    BuildBoosts(root);

    // Added only now, because it needs the finished top bar and grid. The lookups are used without
    // a check, so a path that no longer matches its builder fails right here at start.
    auto& progress = root.AddComponent<LevelProgress>();
    progress.levelText = root.Find("TopBar/LevelText")->GetComponent<engine::Text>();
    progress.fillImage = root.Find("TopBar/ExpBar/Fill")->GetComponent<engine::Image>();
    progress.gridLGTransform = root.Find(kGrid);
    progress.gridLayoutGroup = progress.gridLGTransform->GetComponent<engine::GridLayoutGroup>();
    // Set by BuildDragLayer above; taken any earlier it would not yet point to the layer.
    progress.dragParent = manager.dragParent;
    cash.coinText = root.Find("TopBar/CashLabel")->GetComponent<engine::Text>();

    // The dialogs follow the board and the buttons, so they are drawn over them and their dims
    // cover the whole screen.
    BuildExtraSlotDialog(root);
    BuildGainGold(root, cash);
    BuildShopScreens(root);
    BuildTaskScreens(root);
    BuildAchievementScreens(root);
    // Coins fly from the middle of the board to the coin counter.
    GameObject& burst = root.CreateChild("CoinBurst", {0.5f, 0.5f}, {0, -40}, {10, 10});
    burst.AddComponent<CoinParticle>().coinIcon = root.Find("TopBar/CoinIcon");
}

}  // namespace

// Only stores the builders under their names; a tree is built when a template is instantiated.
void RegisterMainSceneTemplates(engine::Scene& scene) {
    scene.RegisterTemplate(std::string(kHouseTemplate), BuildHouse);
    scene.RegisterTemplate(std::string(kMainTemplate), BuildMain);
    RegisterShopTemplates(scene);
    RegisterTaskTemplates(scene);
    RegisterAchievementTemplates(scene);
}

// The hook keeps plain pointers into the screen. It is filled while inactive and activated as the
// last step.
engine::GameObject& BuildMainScene(engine::Scene& scene) {
    RegisterMainSceneTemplates(scene);
    GameObject& root = *scene.Instantiate(kMainTemplate);
    // A root of its own: the life-cycle hook survives scene loads, the screen does not.
    GameObject& hook = scene.CreateObject("GameLifeCycle");
    // Inactive until its references are set, so that its Awake sees them.
    hook.SetActive(false);
    auto& life = hook.AddComponent<GameLifeCycle>();
    // Given before activation, like the pointers below, so the city data is there when the
    // component wakes.
    life.UseCityManager(BoardCity());
    // The outer, movable object of the trash, not the panel that carries BuildingTrash.
    life.trashBtn = root.Find("TrashMove");
    life.topBarNew = root.Find("TopBar");
    // The box button stands for the whole bottom bar.
    life.bottomBar = root.Find(std::string(kBoxButton));
    hook.SetActive(true);
    return root;
}

}  // namespace wumble::scene
