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
#include "game/board/board_seams.hpp"
#include "game/board/game_init.hpp"
#include "game/board/game_life_cycle.hpp"
#include "game/board/house_spawner.hpp"
#include "game/board/level_progress.hpp"
#include "game/board/merge_house.hpp"
#include "game/board/merge_manager.hpp"
#include "game/economy/coin_data_manager.hpp"
#include "game/economy/coin_particle.hpp"
#include "game/economy/currency_manager.hpp"
#include "game/economy/currency_text.hpp"
#include "game/economy/gain_gold_ui.hpp"
#include "game/scene/scene_settings.hpp"
#include "game/ui/localization.hpp"

namespace wumble::scene {

namespace {

using engine::Color;
using engine::GameObject;
using engine::Vec2;

const engine::Sprite* Sprite(std::string_view path) {
    return engine::Resources::Instance().LoadSprite(path);
}

engine::Image& AddImage(GameObject& object, std::string_view path, Color color = Color::White()) {
    auto& image = object.AddComponent<engine::Image>();
    if (const engine::Sprite* sprite = Sprite(path)) {
        image.sprite(*sprite);
    } else if (!path.empty()) {
        // Without the picture a plain quad of a muted colour stands in.
        image.color(Color::Hex(0x8a7f70, color.a));
        return image;
    }
    image.color(color);
    return image;
}

// A child placed by its centre relative to the parent's anchor point.
GameObject& Child(GameObject& parent, std::string name, Vec2 anchor, Vec2 position, Vec2 size) {
    GameObject& child = parent.CreateChild(std::move(name));
    auto& t = child.transform();
    t.anchors(anchor, anchor);
    t.anchoredPosition(position);
    t.size(size);
    return child;
}

GameObject& Stretch(GameObject& parent, std::string name) {
    GameObject& child = parent.CreateChild(std::move(name));
    child.transform().Stretch();
    return child;
}

engine::Text& AddText(GameObject& object, std::string text, float size,
                      engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                      Color color = Color::White()) {
    auto& label = object.AddComponent<engine::Text>();
    label.text(std::move(text));
    label.fontSize(size);
    label.alignment(alignment);
    label.color(color);
    label.bold(true);
    label.outline(engine::TextOutline{Color::Hex(0x3b2a1a), 2.0f});
    label.horizontalOverflow(engine::Text::HorizontalOverflow::Overflow);
    label.raycastTarget(false);
    return label;
}

// A fixed label whose text is a key of the language table: shown translated from its first frame.
// Translations run longer than the English key, so the label wraps inside its rectangle and
// shrinks down to half its size before it would spill out of it.
engine::Text& AddLabel(GameObject& object, std::string key, float size,
                       engine::TextAnchor alignment = engine::TextAnchor::MiddleCenter,
                       Color color = Color::White()) {
    auto& label = AddText(object, std::move(key), size, alignment, color);
    label.horizontalOverflow(engine::Text::HorizontalOverflow::Wrap);
    label.bestFit(true);
    label.bestFitSizes(size * 0.5f, size);
    object.AddComponent<Localiztion>().text.Reset(&label);
    return label;
}

// The board piece: a transparent hit area over the creature, box and puzzle views.
void BuildHouse(GameObject& root) {
    root.name(std::string(kHouseTemplate));
    root.transform().size(kPieceSize);
    // The pictures themselves catch the pointer (the creature, the box, the puzzle piece), so the
    // piece needs no hit area of its own; the group makes all of it transparent while it moves.
    root.AddComponent<engine::CanvasGroup>();

    GameObject& visual = Stretch(root, "Visual");
    GameObject& wireframe = Stretch(visual, "Wireframe");
    auto& wire = AddImage(wireframe, sprites::kMergeHighlight);
    wire.raycastTarget(false);
    wireframe.transform().size({12, 12});
    wireframe.SetActive(false);

    GameObject& unpacked = Stretch(visual, "Unpacked");
    auto& picture = unpacked.AddComponent<BuildingObject>();
    GameObject& img = Stretch(unpacked, "Img");
    auto& creature = img.AddComponent<engine::Image>();
    creature.preserveAspect(true);
    // No skeletal views are drawn in this game, so the picture has no skeleton object.
    picture.img = &creature;
    unpacked.SetActive(false);

    GameObject& chest = Stretch(visual, "Chest");
    auto& chestImage = chest.AddComponent<engine::Image>();
    chestImage.preserveAspect(true);

    GameObject& puzzle = Stretch(visual, "Puzzle");
    auto& puzzleImage = AddImage(puzzle, sprites::BoxPath(3));
    puzzleImage.preserveAspect(true);
    puzzle.SetActive(false);

    GameObject& openEffect = Stretch(visual, "ChestOpenEffect");
    AddImage(openEffect, sprites::kCoinBurst).raycastTarget(false);
    openEffect.SetActive(false);

    GameObject& mergeEffect = Stretch(visual, "MergeEffect");
    AddImage(mergeEffect, sprites::kStar, Color{1, 1, 1, 0.8f}).raycastTarget(false);
    mergeEffect.transform().size({-40, -40});
    mergeEffect.SetActive(false);

    GameObject& badge = Child(visual, "LvlBadge", {0, 0}, {14, 14}, {30, 30});
    auto& badgeImage = AddImage(badge, sprites::kLevelBadge);
    badgeImage.raycastTarget(false);
    GameObject& badgeText = Stretch(badge, "LvlText");
    auto& lvl = AddText(badgeText, "1", 18);

    GameObject& production = Child(root, "Production", {0.5f, 0}, {0, -10}, {120, 30});
    auto& productionText =
        AddText(production, "", 22, engine::TextAnchor::MiddleCenter, Color::Hex(0xffe066));
    production.SetActive(false);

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
    root.AddComponent<DragHandler>();
}

void BuildTopBar(GameObject& root) {
    GameObject& bar = Child(root, "TopBar", {0.5f, 0}, {0, 90}, {720, 180});
    AddImage(bar, sprites::kPanel, Color{1, 1, 1, 0.85f}).raycastTarget(false);

    GameObject& coinIcon = Child(bar, "CoinIcon", {0, 0}, {60, 55}, {56, 56});
    AddImage(coinIcon, sprites::kCoin).raycastTarget(false);
    GameObject& coins = Child(bar, "CoinLabel", {0, 0}, {190, 55}, {200, 50});
    auto& coinText = AddText(coins, "0", 36, engine::TextAnchor::MiddleLeft);
    auto& coinLabel = coins.AddComponent<CurrencyText>();
    coinLabel.currencyType = CurrencyText::CurrencyType::Long;
    coinLabel.text = &coinText;

    GameObject& income = Child(bar, "IncomeLabel", {0, 0}, {190, 105}, {200, 36});
    auto& incomeText =
        AddText(income, "0/s", 26, engine::TextAnchor::MiddleLeft, Color::Hex(0xffe9a8));
    income.AddComponent<IncreaseText>().text = &incomeText;

    GameObject& cashIcon = Child(bar, "CashIcon", {1, 0}, {-200, 55}, {56, 56});
    AddImage(cashIcon, sprites::kCash).raycastTarget(false);
    GameObject& cash = Child(bar, "CashLabel", {1, 0}, {-90, 55}, {150, 50});
    AddText(cash, "0", 34, engine::TextAnchor::MiddleLeft);

    GameObject& level = Child(bar, "LevelText", {0.5f, 1}, {-110, -30}, {120, 40});
    AddText(level, TranslateFormat("Lv.{0}", "1"), 30);
    GameObject& expBack =
        Child(bar, "ExpBar", {0.5f, 1}, {40, -30}, {LevelProgress::kFullBarWidth + 8, 26});
    AddImage(expBack, sprites::kExpBarBack).raycastTarget(false);
    GameObject& fill = expBack.CreateChild("Fill");
    auto& ft = fill.transform();
    ft.anchors({0, 0.5f}, {0, 0.5f});
    ft.pivot({0, 0.5f});
    ft.anchoredPosition({4, 0});
    ft.size({0, 18});
    AddImage(fill, sprites::kExpBarFill).raycastTarget(false);
}

// The grid and the drag layer sit directly under the scene root: every level of depth costs each
// frame, as the frame loop checks every component's ancestors.
void BuildBoard(GameObject& root, MergeManager& manager) {
    GameObject& grid = Child(root, std::string(kGrid), {0.5f, 0.5f}, kGridPosition,
                             {kCellSize.x * kBoardColumns, kCellSize.y * kBoardColumns});
    grid.transform().pivot({0.5f, 0});
    auto& layout = grid.AddComponent<engine::GridLayoutGroup>();
    layout.cellSize(kCellSize);
    layout.spacing(kCellSpacing);
    layout.constraint(engine::GridLayoutGroup::Constraint::FixedColumnCount);
    layout.constraintCount(kBoardColumns);
    layout.childAlignment(engine::TextAnchor::UpperCenter);

    for (std::int32_t i = 0; i < static_cast<std::int32_t>(kSlotLevelToUnlock.size()); ++i) {
        GameObject& slotObject = grid.CreateChild(std::string(kSlotPrefix) + std::to_string(i));
        slotObject.transform().size(kCellSize);
        GameObject& bg = Stretch(slotObject, "Bg");
        bg.transform().size({-6, -6});
        auto& bgImage = AddImage(bg, sprites::kSlot);
        GameObject& tips = Stretch(slotObject, "Tips");
        auto& tipsImage = AddImage(tips, sprites::kAdSlotHint);
        tipsImage.raycastTarget(false);
        tips.SetActive(false);
        auto& button = slotObject.AddComponent<engine::Button>();
        button.targetGraphic(&bgImage);
        button.enabled(false);
        auto& slot = slotObject.AddComponent<ItemSlot>();
        slot.index = i;
        slot.levelToUnlock = kSlotLevelToUnlock[static_cast<std::size_t>(i)];
        slot.image = &bgImage;
        slot.button = &button;
        slot.tipsImage = &tipsImage;
        slot.gridSprite = {Sprite(sprites::kSlot), Sprite(sprites::kSlotAd)};
        manager.itemSlots.push_back(&slot);
    }

    // Above the grid with the same placement, so that a piece keeps its size when lifted.
    GameObject& drag =
        Child(root, std::string(kDragLayer), {0.5f, 0.5f}, kGridPosition, grid.transform().size());
    drag.transform().pivot({0.5f, 0});
    manager.dragParent = &drag;
    manager.gameplayCanvas = &root;
}

void BuildBoxButton(GameObject& root) {
    GameObject& holder = Child(root, std::string(kBoxButton), {0.5f, 1}, {0, -170}, {170, 170});
    auto& background = AddImage(holder, sprites::kBoxButton);
    auto& button = holder.AddComponent<engine::Button>();
    button.targetGraphic(&background);

    GameObject& chestBG = Stretch(holder, "ChestBG");
    auto& bgImage = AddImage(chestBG, "", Color{1, 1, 1, 0.25f});
    bgImage.preserveAspect(true);
    bgImage.raycastTarget(false);
    chestBG.transform().size({-50, -50});
    GameObject& fillObject = Stretch(holder, "Fill");
    auto& fill = AddImage(fillObject, sprites::kBoxButtonFill);
    fill.type(engine::Image::Type::Filled);
    fill.fillMethod(engine::FillMethod::Radial360);
    fill.fillOrigin(engine::FillOrigin::Top);
    fill.fillAmount(0.0f);
    fill.raycastTarget(false);
    GameObject& chest = Stretch(holder, "Chest");
    chest.transform().size({-60, -60});
    auto& chestImage = chest.AddComponent<engine::Image>();
    chestImage.preserveAspect(true);
    chestImage.raycastTarget(false);

    GameObject& countDown = Child(holder, "CountDown", {0.5f, 1}, {0, 10}, {120, 44});
    AddImage(countDown, sprites::kPanel).raycastTarget(false);
    GameObject& timerObject = Stretch(countDown, "TimerText");
    auto& timerText = AddText(timerObject, "10", 30);
    GameObject& full = Child(holder, "FullText", {0.5f, 1}, {0, 10}, {160, 44});
    AddLabel(full, "Full", 32, engine::TextAnchor::MiddleCenter, Color::Hex(0xff8a80));
    full.SetActive(false);
    GameObject& fullImageObject = Stretch(holder, "FullImage");
    fullImageObject.transform().size({-60, -60});
    auto& fullImage = fullImageObject.AddComponent<engine::Image>();
    fullImage.preserveAspect(true);
    fullImage.raycastTarget(false);
    fullImage.color(Color{1, 1, 1, 0});

    auto& spawner = holder.AddComponent<HouseSpawner>();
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

void BuildTrash(GameObject& root) {
    GameObject& holder = Child(root, "TrashMove", {0.5f, 0.5f}, kTrashRest, {140, 140});
    GameObject& trash = Child(holder, std::string(kTrash), {0.5f, 0.5f}, {0, 0}, {120, 120});
    AddImage(trash, sprites::kTrashClosed);
    GameObject& earnings = Child(trash, "Earnings", {0.5f, 0}, {60, -20}, {200, 40});
    auto& earningsText =
        AddText(earnings, "", 30, engine::TextAnchor::MiddleCenter, Color::Hex(0xffe066));
    earnings.SetActive(false);
    auto& component = trash.AddComponent<BuildingTrash>();
    component.earnings = &earnings;
    component.earningsText = &earningsText;
    component.trashMove = &holder;
}

engine::Button& DialogButton(GameObject& parent, std::string name, std::string_view sprite,
                             std::string label, Vec2 position, Vec2 size) {
    GameObject& object = Child(parent, std::move(name), {0.5f, 0.5f}, position, size);
    auto& image = AddImage(object, sprite);
    auto& button = object.AddComponent<engine::Button>();
    button.targetGraphic(&image);
    GameObject& text = Stretch(object, "Text");
    if (label.empty()) {
        AddText(text, {}, 30);
    } else {
        AddLabel(text, std::move(label), 30);
    }
    return button;
}

void BuildExtraSlotDialog(GameObject& root) {
    GameObject& dialogObject = Stretch(root, "ADUpgradeSlotDialog");
    GameObject& panel = Stretch(dialogObject, "Panel");
    panel.AddComponent<engine::Image>().color(Color{0, 0, 0, 0.55f});
    GameObject& frame = Child(panel, "Frame", {0.5f, 0.5f}, {0, 0}, {560, 420});
    AddImage(frame, sprites::kPanel);
    GameObject& title = Child(frame, "Title", {0.5f, 0}, {0, 60}, {500, 50});
    AddLabel(title, "More ponds", 40);
    GameObject& body = Child(frame, "Body", {0.5f, 0}, {0, 160}, {480, 90});
    AddLabel(body, "Watch a video to open one more pond now.", 28);
    auto& dialog = dialogObject.AddComponent<ADUpgradeSlotDialog>();
    dialog.panel = &panel;
    dialog.videoButton =
        &DialogButton(frame, "VideoButton", sprites::kButtonGreen, "Watch", {0, 110}, {260, 90});
    dialog.closeButton =
        &DialogButton(frame, "CloseButton", sprites::kClose, "", {250, -180}, {64, 64});
    panel.SetActive(false);
}

void BuildGainGold(GameObject& root, CoinDataManager& cash) {
    GameObject& dialogObject = Stretch(root, "GainGoldUI");
    dialogObject.AddComponent<engine::Image>().color(Color{0, 0, 0, 0.55f});
    GameObject& light = Child(dialogObject, "Light", {0.5f, 0.5f}, {0, -60}, {420, 420});
    AddImage(light, sprites::kCoinBurst, Color{1, 1, 1, 0.6f}).raycastTarget(false);
    GameObject& frame = Child(dialogObject, "Frame", {0.5f, 0.5f}, {0, 60}, {560, 440});
    AddImage(frame, sprites::kPanel);
    GameObject& title = Child(frame, "Title", {0.5f, 0}, {0, 60}, {500, 50});
    auto& titleText = AddLabel(title, "Random Rewards", 40);
    GameObject& win = Child(frame, "Win", {0.5f, 0}, {0, 160}, {500, 60});
    auto& winText = AddText(win, "", 44, engine::TextAnchor::MiddleCenter, Color::Hex(0xffe066));
    GameObject& balance = Child(frame, "Balance", {0.5f, 0}, {0, 240}, {500, 40});
    auto& balanceText = AddText(balance, "", 28);
    auto& claim =
        DialogButton(frame, "ClaimButton", sprites::kButtonOrange, "Claim", {0, 140}, {260, 90});
    auto& ui = dialogObject.AddComponent<GainGoldUI>();
    ui.lightImage = &light;
    ui.winText = &winText;
    ui.titleText = &titleText;
    ui.balanceText = &balanceText;
    static_cast<void>(claim.onClick.Connect(ui.Lifetime(), [&ui] { ui.OnClaimButton(); }));
    cash.gainGoldUI = &ui;
    dialogObject.SetActive(false);
}

void BuildMain(GameObject& root) {
    root.name(std::string(kRootName));
    auto& t = root.transform();
    t.anchors({0, 0}, {0, 0});
    t.pivot({0, 0});
    t.size(kDesignSize);
    root.AddComponent<engine::Canvas>();
    GameObject& background = Stretch(root, "Background");
    AddImage(background, sprites::kMainBackground, Color::Hex(0x9bd3c8)).raycastTarget(false);

    root.AddComponent<GameInit>();
    root.AddComponent<CurrencyManager>();
    auto& cash = root.AddComponent<CoinDataManager>();
    auto& manager = root.AddComponent<MergeManager>();
    manager.houseTemplate = std::string(kHouseTemplate);
    for (std::size_t i = 0; i < manager.chests.size(); ++i) {
        manager.chests[i] = Sprite(sprites::BoxPath(static_cast<int>(i)));
    }
    manager.highlightSprite = Sprite(sprites::kMergeHighlight);

    BuildTopBar(root);
    BuildBoard(root, manager);
    BuildBoxButton(root);
    BuildTrash(root);

    auto& progress = root.AddComponent<LevelProgress>();
    progress.levelText = root.Find("TopBar/LevelText")->GetComponent<engine::Text>();
    progress.fillImage = root.Find("TopBar/ExpBar/Fill")->GetComponent<engine::Image>();
    progress.gridLGTransform = root.Find(kGrid);
    progress.gridLayoutGroup = progress.gridLGTransform->GetComponent<engine::GridLayoutGroup>();
    progress.dragParent = manager.dragParent;
    cash.coinText = root.Find("TopBar/CashLabel")->GetComponent<engine::Text>();

    BuildExtraSlotDialog(root);
    BuildGainGold(root, cash);
    // Coins fly from the middle of the board to the coin counter.
    GameObject& burst = Child(root, "CoinBurst", {0.5f, 0.5f}, {0, -40}, {10, 10});
    burst.AddComponent<CoinParticle>().coinIcon = root.Find("TopBar/CoinIcon");
}

}  // namespace

void RegisterMainSceneTemplates(engine::Scene& scene) {
    scene.RegisterTemplate(std::string(kHouseTemplate), BuildHouse);
    scene.RegisterTemplate(std::string(kMainTemplate), BuildMain);
}

engine::GameObject& BuildMainScene(engine::Scene& scene) {
    RegisterMainSceneTemplates(scene);
    GameObject& root = *scene.Instantiate(kMainTemplate);
    // A root of its own: the life-cycle hook survives scene loads, the screen does not.
    GameObject& hook = scene.CreateObject("GameLifeCycle");
    // Inactive until its references are set, so that its Awake sees them.
    hook.SetActive(false);
    auto& life = hook.AddComponent<GameLifeCycle>();
    life.UseCityManager(BoardCity());
    life.trashBtn = root.Find("TrashMove");
    life.topBarNew = root.Find("TopBar");
    life.bottomBar = root.Find(std::string(kBoxButton));
    hook.SetActive(true);
    return root;
}

}  // namespace wumble::scene
